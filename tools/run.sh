#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvane.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$src/tools/install-deps.sh"
"$src/tools/build.sh"
exec "${ORVANE_BUILD_DIR:-$src/build}/Orvane" "$@"
