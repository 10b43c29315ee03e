#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $ORVANE_BUILD_DIR).
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$src/build}
# A clone in another folder reuses the compiler cache.
export CCACHE_BASEDIR="$src"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
jobs=${ORVANE_JOBS:-$(nproc)}
# Units per compiled batch: a machine with few cores builds fewer, larger
# batches, since it cannot run many at once and every batch parses the same
# headers again (sixteen test files in one run cost about a fifth less than in
# two runs of eight; with clang, batches of up to thirty-two took the two-core
# build from about 860 to 720 CPU-s). ORVANE_UNITY_BATCH sets it by hand.
if [ -z "${ORVANE_UNITY_BATCH:-}" ]; then
    if [ "$(nproc)" -le 4 ]; then ORVANE_UNITY_BATCH=32; else ORVANE_UNITY_BATCH=8; fi
fi
# The compiler: clang where it is installed (ORVANE_COMPILER=clang, the
# default), GCC otherwise or with ORVANE_COMPILER=gcc. clang parses and
# compiles the tree in about two thirds of GCC's CPU time, the tests' own code
# (unoptimised) in under half; its thread-sanitizer build, about a fifth less
# (the test command names the sanitizer build's compiler itself). CMake takes
# the choice when it first configures a build folder and keeps it; CC and
# CXX, or CMAKE_CXX_COMPILER among the arguments, win.
compiler=${ORVANE_COMPILER:-clang}
if [ ! -f "$build/CMakeCache.txt" ] && [ -z "${CXX:-}" ] && [ "$compiler" = clang ] &&
    command -v clang++ >/dev/null && command -v clang >/dev/null; then
    export CC=clang CXX=clang++
fi
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ORVANE_BUILD_TYPE:-RelWithDebInfo} \
    -DORVANE_LIB_UNITY_BATCH="$ORVANE_UNITY_BATCH" "$@"
# ORVANE_BUILD_TARGETS: a space-separated list of targets instead of all.
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" ${ORVANE_BUILD_TARGETS:+--target $ORVANE_BUILD_TARGETS}
