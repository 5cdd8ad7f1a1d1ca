#!/usr/bin/env bash
# Runs `npm ci` in the given folder unless its node_modules already match package-lock.json.
set -euo pipefail
cd "$1"
installed=node_modules/.package-lock.json
if [[ -f "$installed" && "$installed" -nt package-lock.json ]]; then exit 0; fi
npm ci --no-audit --no-fund --loglevel=error
