#!/usr/bin/env bash
# Runs one test process with its own HOME and XDG folders, so that no test
# reads or writes a real user's settings, documents or log.
#   run-isolated.sh [--own-display] [--own-network] [--file <test file>] <program> [arguments...]
# --file narrows a program holding a whole test folder to the tests of that
# file (ORVANE_TEST_FILE, read by the shared test main).
# --own-display runs the program on an X server of its own: a test that reads
# the screen would otherwise see the windows other tests open at the same
# place on the shared display. That server has two screens, as a show with
# an output beside the operator's screen has.
# --own-network runs the program in a network of its own that holds the
# loopback interface only: a Link session of any other program on the
# machine would otherwise join the test's sessions and change their tempo
# and beat. Where the system makes no user namespace (or has no ip tool) the
# program runs on the machine's network.
# Every program gets a /dev/shm of its own where the system makes a user
# namespace (below).
set -u
own_display=0
if [ "${1:-}" = "--own-display" ]; then
    own_display=1
    shift
fi
own_network=0
if [ "${1:-}" = "--own-network" ]; then
    own_network=1
    shift
fi
if [ "${1:-}" = "--file" ]; then
    export ORVANE_TEST_FILE="$2"
    shift 2
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/orvane-test.XXXXXX")
# This script's folder, without starting a process for it.
here=${BASH_SOURCE[0]%/*}
[ "$here" = "${BASH_SOURCE[0]}" ] && here=.
case "$here" in /*) ;; *) here="$PWD/$here" ;; esac
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$root"' EXIT
if [ "$own_display" = 1 ] && command -v Xvfb >/dev/null 2>&1; then
    # The server picks a free number and writes it once it accepts clients.
    mkfifo "$root/displayfd"
    Xvfb -displayfd 5 -screen 0 1920x1080x24 -screen 1 1280x720x24 -nolisten tcp 5>"$root/displayfd" >/dev/null 2>&1 &
    xvfb_pid=$!
    number=""
    read -r -t 30 number <"$root/displayfd" || true
    if [ -n "$number" ]; then
        export DISPLAY=":$number"
    else
        echo "run-isolated.sh: no X server of its own; the test runs on $DISPLAY" >&2
        kill "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
    fi
fi
# One process makes every folder, each readable by its owner only (the
# runtime folder must be; a start costs each test a few processes and every
# one counts when hundreds run on two cores).
mkdir -m 700 "$root/home" "$root/home/Documents" "$root/config" "$root/data" "$root/cache" "$root/runtime"
export HOME="$root/home"
export XDG_CONFIG_HOME="$root/config"
export XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
# No session bus: nothing listens at this address, so libdbus (Qt's
# accessibility bridge asks for the bus) fails at once instead of forking
# dbus-launch to start one. That child, forked from a process of many
# threads, can wait for ever on a lock another thread held at the fork (the
# address sanitizer's allocator's hung a test so).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$root/runtime/no-bus"
export ORVANE_TEST_ROOT="$root"
# Thread-sanitizer builds read their suppressions (Qt's own threads) from
# beside this script; other builds ignore the variable.
case "${TSAN_OPTIONS:-}" in
    *suppressions=*) ;;
    *) export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS }suppressions=$here/tsan.supp" ;;
esac
# The program runs as root of a new user namespace with a mount namespace
# of its own, where /dev/shm is an empty tmpfs that ends with the test. JACK
# keeps its registry and its metadata database there (Berkeley DB files every
# JACK client maps, the program's MIDI set-up included, and every JACK
# server removes when it stops): shared by every test on the machine, a
# test's server stopping pulled the files from under the others'
# mappings. Where the system makes no such namespace the program runs with
# the machine's /dev/shm.
options=()
setup=""
if command -v unshare >/dev/null 2>&1; then
    if unshare --map-root-user --mount mount -t tmpfs -o mode=1777 shm /dev/shm >/dev/null 2>&1; then
        options+=(--mount)
        setup="mount -t tmpfs -o mode=1777 shm /dev/shm && "
    fi
    if [ "$own_network" = 1 ] && command -v ip >/dev/null 2>&1 &&
        unshare --map-root-user --net ip link set lo up >/dev/null 2>&1; then
        options+=(--net)
        setup="${setup}ip link set lo up && "
    fi
fi
if [ "$own_network" = 1 ] && [[ " ${options[*]} " != *" --net "* ]]; then
    echo "run-isolated.sh: no network of its own; the test runs on the machine's network" >&2
fi
# Under a full parallel run the X server now and then refuses a connection
# before the program has done anything; such a start is tried once more.
# Both streams go to one file, in the order they were written, and come out
# on the standard output (CTest shows them together anyway).
run=("$@")
if [ ${#options[@]} -gt 0 ]; then
    # shellcheck disable=SC2016
    run=(unshare --map-root-user "${options[@]}" sh -c "$setup"'exec "$@"' sh "$@")
fi
# Started in the background for its process id, which names its crash dumps
# (unshare and sh hand the process on with exec): the standard input stays
# the program's. A wrapper the program starts in its turn reports its
# failures to the program, not to the test command: the program may expect
# them.
run_program() {
    env -u ORVANE_FAILURE_DIR "${run[@]}" 0<&0 >"$root/output" 2>&1 &
    pid=$!
    wait "$pid"
    rc=$?
}
run_program
if [ "$rc" -ne 0 ] && grep -q "could not connect to display" "$root/output"; then
    cat "$root/output"
    echo "run-isolated.sh: the X server refused the connection; starting the test once more" >&2
    run_program
fi
cat "$root/output"
# A program that failed: the crash dumps it left (testcrashdumps.h), their
# frames named. Its output and those dumps stay where the test command
# gathers a digest of every failure at the end of the run.
if [ "$rc" -ne 0 ]; then
    : >"$root/crashes"
    if [ -d "$root/crash-dumps" ] && command -v python3 >/dev/null 2>&1; then
        python3 "$here/crash-frames.py" "$root/crash-dumps" "$pid" >"$root/crashes" 2>&1
        cat "$root/crashes"
    fi
    if [ -n "${ORVANE_FAILURE_DIR:-}" ]; then
        mkdir -p "$ORVANE_FAILURE_DIR"
        { echo "run-isolated.sh ran: ${ORVANE_TEST_FILE:+--file $ORVANE_TEST_FILE }$*"
          cat "$root/output" "$root/crashes"; } >"$(mktemp "$ORVANE_FAILURE_DIR/failed.XXXXXX")"
    fi
fi
exit "$rc"
