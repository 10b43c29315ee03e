#!/usr/bin/env bash
# Runs one decoder fuzz harness under libFuzzer for a while:
#   tools/fuzz.sh <name> [seconds]      (osc, oscdispatch, artnet, isf, isfexpression, curve, triangulator,
#                                        presets, outputsetup, sequencer, grouprecords, animableparameter,
#                                        projectfile)
#   tools/fuzz.sh all [seconds]         every one of them in turn (default 180 s each); fails when one does
# Configures build-fuzz/ (or $ORVANE_FUZZ_BUILD_DIR) with clang, builds that
# harness, and runs it on a copy of tests/fuzz/corpus/<name> (default 60 s).
# A crash is left in build-fuzz/artifacts/<name>/; add it to the corpus as a
# reproducer once it is mended.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
name=${1:?usage: tools/fuzz.sh <name>|all [seconds]}
if [ "$name" = all ]; then
    failed=()
    for corpus in "$src"/tests/fuzz/corpus/*/; do
        harness=$(basename "$corpus")
        echo "==== fuzz_$harness"
        "$0" "$harness" "${2:-180}" || failed+=("$harness")
    done
    [ ${#failed[@]} -eq 0 ] || { echo "Failed: ${failed[*]}"; exit 1; }
    exit 0
fi
seconds=${2:-60}
build=${ORVANE_FUZZ_BUILD_DIR:-$src/build-fuzz}
corpus="$src/tests/fuzz/corpus/$name"
[ -d "$corpus" ] || { echo "No corpus folder $corpus"; exit 1; }
command -v clang++ >/dev/null || { echo "clang++ is not installed (apt-get install clang)"; exit 1; }

export CCACHE_BASEDIR="$src"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVANE_FUZZ=ON -DORVANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${ORVANE_JOBS:-$(nproc)}" --target "fuzz_$name"

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-fuzz-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$corpus" "$work/corpus"
artifacts="$build/artifacts/$name"
mkdir -p "$artifacts"
# Inputs are kept short so that mutations stay quick; the large reproducers
# of the corpus are replayed whole by the test instead.
"$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=8192 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$work/corpus"
