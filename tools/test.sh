#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private Xvfb
# display (Mesa llvmpipe for OpenGL).
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$src/build}
# ORVANE_SANITIZE=address builds the whole tree with AddressSanitizer and
# UndefinedBehaviorSanitizer into its own folder (build-asan beside the plain
# one) and runs every test there instead of the plain and thread-sanitizer
# runs. Leaks of Mesa's, Qt's and fontconfig's own are listed in
# tests/support/lsan.supp.
sanitize=${ORVANE_SANITIZE:-}
sanitize_options=()
case $sanitize in
    "") ;;
    address)
        build="$build-asan"
        export ORVANE_BUILD_DIR="$build"
        sanitize_options=(-DORVANE_SANITIZE=address)
        export ORVANE_SKIP_TSAN=1
        # Line tables are enough for the reports' stacks.
        ORVANE_DEBUG_INFO=${ORVANE_DEBUG_INFO:-lines}
        export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_init_order=1}"
        export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$src/tests/support/lsan.supp:print_suppressions=0}"
        export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
        ;;
    *) echo "ORVANE_SANITIZE must be empty or address, not '$sanitize'"; exit 1 ;;
esac
"$src/tools/install-deps.sh"
# Includes and links go down the layers (fails before the build is paid for).
python3 "$src/tools/check-layers.py"
# ORVANE_DEBUG_INFO (full, lines, none) and ORVANE_TEST_PER_FILE (ON: one
# process per test file) choose how the tests are built and run; .ci/run sets
# the quick forms.
# ORVANE_OPTIMIZATION (empty: the build type's -O2) sets the optimisation
# level of the plain build.
"$src/tools/build.sh" -DORVANE_DEBUG_INFO="${ORVANE_DEBUG_INFO:-full}" \
    -DORVANE_TEST_PER_FILE="${ORVANE_TEST_PER_FILE:-ON}" \
    -DORVANE_OPTIMIZATION="${ORVANE_OPTIMIZATION:-}" ${sanitize_options[@]+"${sanitize_options[@]}"}

# The thread tests named test_*_tsan.cpp run once more under ThreadSanitizer,
# in their own build: one program, t_tsan, holds those of every folder
# (ORVANE_SKIP_TSAN=1 skips it). On a machine of more than four cores
# that build starts now, at a low priority, and runs while the plain tests
# do: they wait on the display, the GL and their own timers much of the
# time, and the build takes the idle cores. On two cores it does not pay:
# the plain tests took 413 s beside it against 181 s alone, more than the
# build it hid, so there it comes after the plain tests
# (ORVANE_TSAN_ALONGSIDE=1 or 0 chooses).
tsan_targets=""
if [ "${ORVANE_SKIP_TSAN:-0}" != 1 ] && [ -n "$(find "$src/tests" -name 'test_*_tsan.cpp' -print -quit)" ]; then
    tsan_targets="t_tsan"
fi
# The sanitizer build compiles with clang where it is installed: its
# instrumented -O1 code comes out in about a fifth less time than GCC's
# (ORVANE_TSAN_COMPILER=gcc or clang chooses).
tsan_compiler=${ORVANE_TSAN_COMPILER:-$(command -v clang++ >/dev/null && echo clang || echo gcc)}
case $tsan_compiler in
    clang) tsan_compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    gcc) tsan_compilers=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
    *) echo "ORVANE_TSAN_COMPILER must be gcc or clang, not '$tsan_compiler'"; exit 1 ;;
esac
# Line tables are enough for the race reports.
tsan_build=(env ORVANE_BUILD_DIR="$build-tsan" ORVANE_BUILD_TARGETS="$tsan_targets" "$src/tools/build.sh"
    -DORVANE_TSAN=ON -DORVANE_TSAN_ONE_PROGRAM=ON -DORVANE_DEBUG_INFO="${ORVANE_TSAN_DEBUG_INFO:-lines}"
    -DORVANE_TEST_PER_FILE="${ORVANE_TEST_PER_FILE:-ON}" "${tsan_compilers[@]}")
tsan_pid=""
tsan_log=""
alongside=${ORVANE_TSAN_ALONGSIDE:-$([ "$(nproc)" -gt 4 ] && echo 1 || echo 0)}
if [ -n "$tsan_targets" ] && [ "$alongside" != 0 ]; then
    tsan_log=$(mktemp)
    # Its own session, so that an early end stops the whole build.
    setsid nice -n 15 "${tsan_build[@]}" >"$tsan_log" 2>&1 &
    tsan_pid=$!
fi

xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$tsan_pid" ] && kill -- "-$tsan_pid" 2>/dev/null
    [ -n "$tsan_log" ] && rm -f "$tsan_log"
    true
}
trap cleanup EXIT
display=""
for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "No free X display"; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
export DISPLAY="$display"
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
export QT_XCB_GL_INTEGRATION=xcb_glx

# Test processes at once: as many as there are cores, and for the plain
# tests on a small machine two a core. There a plain test process waits on
# the display, its timers and the render thread's frames for about a fifth
# of its life, and a second one takes that time (on two cores: 167 s at two
# processes, 148 s at three, 137 s at four, where their CPU time alone is
# 130 s). The sanitizer's processes keep their cores busy: four on two cores
# took longer than two. ORVANE_TEST_JOBS sets both by hand.
tsan_jobs=${ORVANE_TEST_JOBS:-$(nproc)}
test_jobs=${ORVANE_TEST_JOBS:-$(($(nproc) <= 4 ? 2 * $(nproc) : $(nproc)))}

# Runs ctest in the given build; on failure the digest of every failed test
# closes the log, where a cut log still shows it.
run_ctest() {
    local jobs=$1
    shift
    local failures
    failures=$(mktemp -d)
    local rc=0
    (cd "$1" && ORVANE_FAILURE_DIR="$failures" ctest --output-on-failure -j "$jobs" "${@:2}") || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "==== Digest of the failed tests in $1"
        "$src/tools/failure-digest.sh" "$failures"
    fi
    rm -rf "$failures"
    return "$rc"
}

# While the sanitizer build runs beside them, the tests labelled "alone"
# (the end-to-end show, whose GUI thread must answer within 250 ms) wait for
# it to end: a compiler on every core measures the machine, not the program.
if [ -z "$tsan_pid" ]; then
    run_ctest "$test_jobs" "$build" "$@"
else
    plain_rc=0
    run_ctest "$test_jobs" "$build" -LE '^alone$' "$@" || plain_rc=$?
    if [ "$plain_rc" -ne 0 ]; then
        kill -- "-$tsan_pid" 2>/dev/null || true
        tsan_pid=""
        run_ctest "$test_jobs" "$build" -L '^alone$' "$@" || true
        exit "$plain_rc"
    fi
fi

if [ -n "$tsan_targets" ]; then
    if [ -n "$tsan_pid" ]; then
        tsan_rc=0
        wait "$tsan_pid" || tsan_rc=$?
        tsan_pid=""
        cat "$tsan_log"
        [ "$tsan_rc" -eq 0 ] || { echo "The thread-sanitizer build failed"; exit "$tsan_rc"; }
        run_ctest "$test_jobs" "$build" -L '^alone$' "$@"
    else
        "${tsan_build[@]}"
    fi
    run_ctest "$tsan_jobs" "$build-tsan" "$@"
fi
