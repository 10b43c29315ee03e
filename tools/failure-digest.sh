#!/usr/bin/env bash
# Prints the heart of each failed test's output (assertions, sanitizer
# reports and their first frames) so that it stands at the end of a long log.
#   failure-digest.sh <folder of failure logs>
set -u
dir=$1
[ -d "$dir" ] || exit 0
for log in "$dir"/failed.*; do
    [ -e "$log" ] || continue
    echo "==== $(grep -m1 -o 'Google Test filter = .*' "$log" | cut -d= -f2- || echo "${log##*/}")"
    awk '
        /ThreadSanitizer|AddressSanitizer|LeakSanitizer/ { frames = 6 }
        /Randomizing tests|Failure$|Expected|actual|Which is|Value of|FAILED|terminate|Segmentation|Aborted|what\(\)|SUMMARY:|WARNING:|ERROR:/ { print; next }
        frames > 0 && /#[0-9]+ / { print; frames--; next }
        /^  (Write|Read|Previous|Mutex|Location|Thread)/ { print; frames = 4 }
    ' "$log" | head -60
done
