#!/usr/bin/env bash
# Loads every .md file under each DIR into the interface's rich-text field, headless, and prints for each corpus how
# many save back byte for byte and, per kind of edit, how many edits change nothing outside the blocks they touch:
#   corpus=DIR
#   files=… roundtrip_exact=…
#   word: edits=… confined=… word_only=…
#   enterInList: edits=… items_kept=… new_item_like_neighbour=…
#   … (Enter in a paragraph, Backspace join, a block deleted next to an edit, a pause after a typed space, bold or a
#   link next to a hard break, a key pressed with a read-only block selected)
# With --list, the files and edits that fell short follow, one per line. --kinds a,b measures only those kinds.
# Not part of the build or the test run.
set -euo pipefail
usage() { echo "usage: $0 [--list] [--edits-per-file N] [--kinds K1,K2] DIR..." >&2; exit 2; }
list=0
per_file=20
kinds=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --list) list=1; shift ;;
    --edits-per-file) [[ $# -ge 2 ]] || usage; per_file="$2"; shift 2 ;;
    --kinds) [[ $# -ge 2 ]] || usage; kinds="$2"; shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
[[ $# -ge 1 ]] || usage
for dir in "$@"; do [[ -d "$dir" ]] || usage; done
root="$(cd "$(dirname "$0")/.." && pwd)"
ui="$root/apps/desktop/ui"
bash "$root/scripts/npm-ci-if-needed.sh" "$ui" >&2
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for given in "$@"; do
  dir="$(cd "$given" && pwd)"
  # Notes of a megabyte are edited many times over: the default heap is too small for them.
  (cd "$ui" && NODE_OPTIONS="${NODE_OPTIONS:-} --max-old-space-size=8192" FIDELITY_DIR="$dir" FIDELITY_OUT="$out" FIDELITY_EDITS_PER_FILE="$per_file" FIDELITY_KINDS="$kinds" \
    npx vitest run --config tools/markdownFidelity/vitest.config.ts --reporter=dot >&2)
  echo "corpus=$dir"
  if [[ $list -eq 1 ]]; then cat "$out"; else sed '/^$/q' "$out" | sed '/^$/d'; fi
done
