#!/usr/bin/env bash
# Measures adding a 6000 x 4000 picture in WebP, AVIF, HEIC and JPEG XL side by
# side with each format's own command-line decoder on the same file, in one
# run (bench_formats), and prints the medians and ratios.
#
#   bench/formats_vs_decoders.sh [REPETITIONS]
#
#   PERFDIR  where the photos, the pictures and their encodings go
#            (/tmp/formats-perf)
#   PHOTO    the photograph to encode; default: the largest JPEG that
#            ../shared/photos/fetch.sh beside the repository downloads, or a
#            photo-like picture when there is none
#
# Installs the encoders and decoders (Debian's webp, libavif-bin,
# libheif-examples, libjxl-tools) and builds the benchmark (Release, in
# build/). Run it while nothing else builds on the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repetitions=${1:-5}
perf=${PERFDIR:-/tmp/formats-perf}
export QT_QPA_PLATFORM=offscreen # the picture maker and the benchmark need no display

need=()
for p in webp libavif-bin libheif-examples libjxl-tools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target bench_formats make_format_picture

mkdir -p "$perf"
photo=${PHOTO:-}
fetch=$root/../shared/photos/fetch.sh
if [ -z "$photo" ] && [ -f "$fetch" ]; then
  [ -d "$perf/photos" ] || sh "$fetch" "$perf/photos" >/dev/null || true
  photo=$(ls -S "$perf"/photos/*.jpg 2>/dev/null | head -1 || true)
fi
source_png=$perf/photo.png
if [ ! -f "$source_png" ]; then
  "$root/build/bench/make_format_picture" "$source_png" ${photo:+"$photo"}
fi
# Each format at the quality its encoder suggests for photographs.
[ -f "$perf/photo.webp" ] || cwebp -quiet -q 85 "$source_png" -o "$perf/photo.webp"
[ -f "$perf/photo.avif" ] || avifenc -j all -s 6 "$source_png" "$perf/photo.avif" >/dev/null
[ -f "$perf/photo.heic" ] || heif-enc -q 85 "$source_png" -o "$perf/photo.heic" >/dev/null
[ -f "$perf/photo.jxl" ] || cjxl -d 1 "$source_png" "$perf/photo.jxl" >/dev/null 2>&1
ls -l "$perf"/photo.*

FORMAT_PICTURES=$perf "$root/build/bench/bench_formats" \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true
