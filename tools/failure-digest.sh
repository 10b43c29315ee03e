#!/usr/bin/env bash
# Prints the heart of each failed test's output (assertions, sanitizer
# reports and their first frames, the frames of the crash dumps
# run-isolated.sh printed) so that it stands at the end of a long log.
#   failure-digest.sh <folder of failure logs>
# Each log's header names what ran (the test file or program, from the
# wrapper's first line) and its failed tests; a test that started and never
# ended is the one a crash ended.
set -u
dir=$1
[ -d "$dir" ] || exit 0
for log in "$dir"/failed.*; do
    [ -e "$log" ] || continue
    awk -v file="${log##*/}" '
        NR == 1 && sub(/^run-isolated\.sh ran: /, "") { what = $0; next }
        /^\[ RUN      \] / { running = $4 }
        /^\[       OK \] / { running = "" }
        /^\[  FAILED  \] [^ ,]+\.[^ ,]+/ {
            name = $4
            sub(/,$/, "", name)
            if (!(name in seen)) { seen[name] = 1; failed = failed (failed == "" ? "" : " ") name }
            running = ""
        }
        END {
            if (running != "")
                failed = failed (failed == "" ? "" : " ") running " (did not end)"
            printf "==== %s%s\n", what == "" ? file : what, failed == "" ? "" : ": " failed
        }
    ' "$log"
    awk '
        /^==== crash dump / { print; dump = 1; frames = 0; next }
        dump && /^(signal|address|reason): / { print; next }
        dump && /^  #[0-9]+ / { if (frames++ < 24) print; next }
        dump && /^    inlined in / { if (frames <= 24) print; next }
        /ThreadSanitizer|AddressSanitizer|LeakSanitizer/ { frames = 6 }
        /Randomizing tests|Failure$|Expected|actual|Which is|Value of|FAILED|terminate|Segmentation|Aborted|what\(\)|SUMMARY:|WARNING:|ERROR:/ { print; next }
        frames > 0 && /#[0-9]+ / { print; frames--; next }
        /^  (Write|Read|Previous|Mutex|Location|Thread)/ { print; frames = 4 }
    ' "$log" | head -80
done
