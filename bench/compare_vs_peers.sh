#!/usr/bin/env bash
# Measures `ovrela-cli compare --diff` of two 6000 x 4000 JPEG photos, the second
# a lightly edited copy of the first, side by side with odiff (npm odiff-bin,
# writing its diff picture) and ImageMagick's `compare -metric AE`, in one run:
# runs interleaved, repeated, medians compared. Before that, checks that the
# differing pixels ovrela-cli counts equal pixelmatch's (npm pixelmatch) on
# every pair of the benchmark, with anti-aliasing counted and ignored.
#
#   bench/compare_vs_peers.sh [REPETITIONS]
#
#   PERFDIR       where the photos, their PNG copies and the outputs go
#                 (/tmp/compare-perf)
#   FETCH_PHOTOS  the script that fetches real photos (default
#                 ../shared/photos/fetch.sh beside the repository)
#
# Installs ImageMagick and npm from Debian when missing, the npm peers into
# build/bench-peers, builds ovrela-cli and the runner (Release, in build/). Run
# it while nothing else builds on the machine, e.g. under the build lock.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repetitions=${1:-5}
export PERFDIR=${PERFDIR:-/tmp/compare-perf}
fetch=${FETCH_PHOTOS:-$root/../shared/photos/fetch.sh}
peers="$root/build/bench-peers"

need=()
dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q '^install ok installed$' ||
  need+=(imagemagick)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRELLE_BENCH=ON >/dev/null
cmake --build "$root/build" --target ovrela-cli bench_compare
cli="$root/build/cli/ovrela-cli"

mkdir -p "$peers"
[ -f "$peers/node_modules/pixelmatch/package.json" ] && [ -d "$peers/node_modules/odiff-bin" ] ||
  npm install --prefix "$peers" --no-audit --no-fund --silent odiff-bin@4.5.0 pixelmatch@7.2.0
# odiff's own program, not the node script that starts it.
odiff=$(find "$peers/node_modules/@odiff" -type f -name odiff -perm -u+x | head -n 1)
pixelmatch="$peers/node_modules/pixelmatch/bin/pixelmatch"
[ -x "$odiff" ] || { echo "compare_vs_peers: odiff's program not found" >&2; exit 1; }

# Two pairs of 6000 x 4000 photos: a real photo enlarged to that size, and a copy
# with a few edits (a painted box, a brightened region, a line of text), both
# saved as JPEG at quality 90.
mkdir -p "$PERFDIR"
photos="$PERFDIR/photos"
[ -d "$photos" ] && [ -n "$(ls -A "$photos")" ] || sh "$fetch" "$photos" >/dev/null
make_pair() { # NAME SOURCE-PHOTO
  local a="$PERFDIR/$1-a.jpg" b="$PERFDIR/$1-b.jpg"
  [ -f "$b" ] && return
  convert "$photos/$2" -resize '6000x4000!' -quality 90 "$a"
  convert "$a" -fill '#c03020' -draw 'rectangle 1000,1000 1400,1300' \
    -region 300x200+3000+2000 -modulate 115 +region \
    -fill white -pointsize 120 -annotate +400+3600 'Vitrelle 1.4' -quality 90 "$b"
}
make_pair elephants Elephants_5640x3172.jpg
make_pair wood Wood.jpg

echo "Counts against pixelmatch 7.2 (threshold 0.1):"
counts_ok=1
for pair in elephants wood; do
  a="$PERFDIR/$pair-a" b="$PERFDIR/$pair-b"
  for x in "$a" "$b"; do
    [ -f "$x.png" ] || convert "$x.jpg" "$x.png"
    # The PNG copy must hold the very pixels ovrela-cli decodes from the JPEG.
    "$cli" compare "$x.jpg" "$x.png" --threshold 0 >/dev/null ||
      { echo "  $x.png: ImageMagick decoded other pixels" >&2; exit 1; }
  done
  for mode in counted ignored; do
    includeAA=true option=()
    [ $mode = ignored ] && includeAA=false option=(--antialiasing)
    # Both exit with a status of their own when the pictures differ.
    theirs=$( (node "$pixelmatch" "$a.png" "$b.png" "" 0.1 "$includeAA" || true) |
              sed -n 's/^different pixels: //p')
    ours=$( ("$cli" compare "$a.jpg" "$b.jpg" "${option[@]}" --json || true) |
           sed -n 's/.*"differingPixels": \([0-9]*\).*/\1/p')
    verdict=met
    [ "$theirs" = "$ours" ] || { verdict="NOT MET"; counts_ok=0; }
    printf '  %-10s anti-aliasing %-8s pixelmatch %9s  ovrela-cli %9s  %s\n' \
      "$pair" "$mode" "$theirs" "$ours" "$verdict"
  done
done

OVRELA_CLI="$cli" PEER_ODIFF="$odiff" PEER_IM="$(command -v compare)" \
PHOTO_A="$PERFDIR/elephants-a.jpg" PHOTO_B="$PERFDIR/elephants-b.jpg" \
  "$root/build/bench/bench_compare" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
[ $counts_ok = 1 ] && echo "counts equal pixelmatch's on every pair: met" ||
  echo "counts equal pixelmatch's on every pair: NOT MET"
