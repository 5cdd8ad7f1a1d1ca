#!/usr/bin/env bash
# Runs the test in which users on two vaults save notes at random moments while background sync runs on both, for
# longer than the test command does, and checks that no saved version is lost. Usage:
#   bash scripts/background-saves.sh [--seconds N] [--seed S]
# (defaults: 300 seconds, a seed from the clock, printed so that a failure can be replayed). Needs a build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=300
seed="$(date +%s)"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
echo "background saves: ${seconds} s, seed ${seed}"
export VELMORA_BACKGROUND_SAVES_SECS="$seconds" VELMORA_BACKGROUND_SAVES_SEED="$seed"
bash "$root/scripts/test-session.sh" ctest --test-dir "$root/build" --output-on-failure --timeout $((seconds + 600)) \
  -R 'SavesAtRandomMomentsOnBothVaultsLoseNoVersion'
