#!/usr/bin/env bash
# The long run: the end-to-end show of tests/e2e/show.py (real X input on a
# private Xvfb server, a ping of the GUI thread every second) played for an
# hour, or for the seconds given, with the memory (RSS) sampled every five
# seconds into a CSV file and a summary at the end: the RSS every ten
# minutes, its growth per hour past the first ten minutes, the slowest
# answers of the GUI thread and the CPU at rest. Fails on a freeze, with a
# backtrace of every thread, like the test, and when the memory grows by
# more than 5 MiB an hour past the first ten minutes.
#   tools/soak.sh [seconds] [CSV file]
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$src/build}
seconds=${1:-3600}
csv=${2:-$build/soak-rss.csv}
"$src/tools/install-deps.sh"
ORVANE_BUILD_TARGETS=Orvane "$src/tools/build.sh"
exec python3 "$src/tests/e2e/show.py" --orvane "$build/Orvane" --own-display \
    --seconds "$seconds" --sample-every 5 --csv "$csv" --rss-growth-at-most 5
