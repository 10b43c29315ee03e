#!/usr/bin/env bash
# Installs what is missing, builds the application (the Orvane target and
# the data it reads beside it; the tests, fuzzers and benchmarks are the
# test command's) and starts Orvane.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$src/tools/install-deps.sh"
ORVANE_BUILD_TARGETS=${ORVANE_BUILD_TARGETS:-Orvane} "$src/tools/build.sh"
exec "${ORVANE_BUILD_DIR:-$src/build}/Orvane" "$@"
