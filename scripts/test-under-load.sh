#!/usr/bin/env bash
# Runs the whole test command (scripts/test.sh) RUNS times, default 3, while a plain CPU load keeps every core busy,
# and stops at the first red run. The load is started here and always stopped here, on success, failure or Ctrl+C.
#
#   scripts/test-under-load.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
if [[ ! "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [RUNS]   (RUNS: a whole number from 1, default 3)" >&2
  exit 2
fi

load=()
stop_load() {
  ((${#load[@]})) || return 0
  kill "${load[@]}" 2>/dev/null || true
  wait "${load[@]}" 2>/dev/null || true
  load=()
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cores="$(nproc)"
for _ in $(seq "$cores"); do
  bash -c 'while :; do :; done' &
  load+=("$!")
done
echo "test-under-load: $cores busy loops started (load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2

for run in $(seq "$runs"); do
  echo "test-under-load: run $run of $runs" >&2
  started=$SECONDS
  if ! bash "$root/scripts/test.sh"; then
    echo "test-under-load: run $run of $runs failed after $((SECONDS - started)) s" >&2
    exit 1
  fi
  echo "test-under-load: run $run of $runs passed in $((SECONDS - started)) s" \
    "(load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2
done
echo "test-under-load: all $runs runs passed" >&2
