#!/usr/bin/env bash
# Measures `ovrela-cli render` of the export job side by side with libvips doing
# the same job, in one run: runs interleaved, repeated, medians compared. Also
# renders the job with an earlier ovrela-cli, whose composite ours must equal.
#
#   bench/export_vs_peers.sh [REPETITIONS]
#
#   PEER_JOB   the peer job's folder (make_jpegs.sh, compose_vips.c, compose_im.sh);
#              default ../shared/bench beside the repository
#   PERFDIR    where the pictures, the project, the outputs and the baseline's
#              build go (/tmp/bars-perf)
#   BASELINE   the commit whose ovrela-cli gives the expected composite
#              (default: the last one before pictures were decoded ahead), or
#              "none" to skip that comparison
#   WITH_IM=1  adds ImageMagick (about ten seconds a run)
#
# Installs the peers' Debian packages, builds the libvips program in a temporary
# folder, builds ovrela-cli (Release, in build/) and the baseline. Run it while
# nothing else builds on the machine, e.g. under the build lock.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repetitions=${1:-5}
peer=${PEER_JOB:-$root/../shared/bench}
export PERFDIR=${PERFDIR:-/tmp/bars-perf}
baseline=${BASELINE:-d1d586e}

need=()
for p in libvips-dev imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 $(pkg-config --cflags vips) "$peer/compose_vips.c" $(pkg-config --libs vips) -lm \
  -o "$work/compose_vips"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target ovrela-cli make_export_job bench_export

mkdir -p "$PERFDIR"
pictures=()
for i in 0 1 2 3 4 5 6 7; do pictures+=("$PERFDIR/layer$i.jpg"); done
[ -f "${pictures[7]}" ] || sh "$peer/make_jpegs.sh"
job="$PERFDIR/job.ovrelaproj"
"$root/build/bench/make_export_job" "$job" "${pictures[@]}"

# The baseline's sources and build stay in PERFDIR, so later runs reuse them.
baseline_cli=""
if [ "$baseline" != none ]; then
  commit=$(git -C "$root" rev-parse --short "$baseline^{commit}")
  earlier="$PERFDIR/baseline-$commit"
  if [ ! -f "$earlier/CMakeLists.txt" ]; then
    mkdir -p "$earlier"
    git -C "$root" archive "$commit" | tar -x -C "$earlier"
  fi
  cmake -S "$earlier" -B "$earlier/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVITRELLE_BENCH=OFF >/dev/null
  cmake --build "$earlier/build" --target ovrela-cli
  baseline_cli="$earlier/build/cli/ovrela-cli"
fi

im=""
[ "${WITH_IM:-0}" = 1 ] && im="$peer/compose_im.sh"

EXPORT_JOB="$job" OVRELA_CLI="$root/build/cli/ovrela-cli" PEER_VIPS="$work/compose_vips" \
BASELINE_CLI="$baseline_cli" PEER_IM="$im" PICTURES="${pictures[*]}" \
  "$root/build/bench/bench_export" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
