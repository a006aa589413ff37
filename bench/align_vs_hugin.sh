#!/usr/bin/env bash
# The alignment benchmark: pairs made from real photos with known transforms,
# aligned by this program and by Hugin's feature pipeline, one process per
# pair and tool; prints the table of corner errors, times and peak memory.
#
#   bench/align_vs_hugin.sh [PAIR_NAME...]
#
#   PHOTOS    a folder of the photos (default: fetched with ../shared/photos/fetch.sh
#             into /tmp/ovrela-align/photos)
#   ALIGNDIR  where the pairs go (/tmp/ovrela-align)
#
# Installs Hugin's tools (Debian hugin-tools), builds the release build in
# build/ and the pair maker, makes the pairs once and runs the table. Run it
# while nothing else builds on the machine, e.g. under the build lock.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ALIGNDIR:-/tmp/ovrela-align}
photos=${PHOTOS:-$dir/photos}

if ! dpkg-query -W -f='${Status}' hugin-tools 2>/dev/null | grep -q '^install ok installed$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends hugin-tools
fi

mkdir -p "$dir/pairs"
if [ ! -f "$photos/Elephants_5640x3172.jpg" ]; then
  sh "$root/../shared/photos/fetch.sh" "$photos" >/dev/null
fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target make_align_pairs align_table
[ -f "$dir/pairs/pairs.tsv" ] || "$root/build/bench/make_align_pairs" "$photos" "$dir/pairs" >/dev/null
"$root/build/bench/align_table" "$dir/pairs" "$@"
