#!/usr/bin/env bash
# Installs the Debian packages of tools/apt-packages.txt that are missing.
# A line "a | b" is met by any one of them; when none is installed, the first
# that apt can install without removing a package is chosen. apt never
# removes a package here: an install that would stops instead.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mapfile -t lines < <(grep -vE '^\s*(#|$)' "$here/apt-packages.txt" | sed -E 's/\s+/ /g; s/^ //; s/ $//')
mapfile -t names < <(printf '%s\n' "${lines[@]}" | tr '|' '\n' | tr -d ' ' | sort -u)
# One query for every package: a package dpkg does not know is missing too.
declare -A installed=()
while read -r p; do
    installed[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${names[@]}" 2>/dev/null |
    awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }')
missing=()
choices=()
for line in "${lines[@]}"; do
    read -r -a alternatives <<<"${line//|/ }"
    met=0
    for p in "${alternatives[@]}"; do
        if [ -n "${installed[$p]:-}" ]; then met=1; break; fi
    done
    [ "$met" = 1 ] && continue
    if [ "${#alternatives[@]}" -eq 1 ]; then missing+=("${alternatives[0]}"); else choices+=("$line"); fi
done
if [ ${#missing[@]} -eq 0 ] && [ ${#choices[@]} -eq 0 ]; then
    echo "All ${#lines[@]} packages are installed."
    exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# An alternative that would remove a package (JACK 1 against an installed
# JACK 2 and what depends on it, or the other way round) is passed over.
for line in "${choices[@]}"; do
    read -r -a alternatives <<<"${line//|/ }"
    chosen=""
    for p in "${alternatives[@]}"; do
        plan=$(apt-get install -s -qq --no-install-recommends "$p" 2>/dev/null) || continue
        grep -q '^Remv ' <<<"$plan" && continue
        chosen=$p
        break
    done
    if [ -z "$chosen" ]; then
        echo "None of '$line' installs without removing packages; install one of them by hand."
        exit 1
    fi
    missing+=("$chosen")
done
echo "Installing ${#missing[@]} missing packages: ${missing[*]}"
$sudo apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"
