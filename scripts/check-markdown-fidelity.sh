#!/usr/bin/env bash
# Loads every .md file under DIR into the interface's rich-text field, headless, and prints how many save back
# byte for byte and how many one-word edits (one per top-level paragraph) change nothing outside their paragraph:
#   files=… roundtrip_exact=… edits=… edit_confined=… edit_word_only=…
# With --list, the files and edits that fell short follow, one per line. Not part of the build or the test run.
set -euo pipefail
usage() { echo "usage: $0 [--list] [--edits-per-file N] DIR" >&2; exit 2; }
list=0
per_file=20
while [[ $# -gt 1 ]]; do
  case "$1" in
    --list) list=1; shift ;;
    --edits-per-file) per_file="$2"; shift 2 ;;
    *) usage ;;
  esac
done
[[ $# -eq 1 && -d "$1" ]] || usage
dir="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
ui="$root/apps/desktop/ui"
bash "$root/scripts/npm-ci-if-needed.sh" "$ui" >&2
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
(cd "$ui" && FIDELITY_DIR="$dir" FIDELITY_OUT="$out" FIDELITY_EDITS_PER_FILE="$per_file" \
  npx vitest run --config tools/markdownFidelity/vitest.config.ts --reporter=dot >&2)
if [[ $list -eq 1 ]]; then cat "$out"; else head -n 1 "$out"; fi
