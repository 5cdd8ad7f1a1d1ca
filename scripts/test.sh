#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the sync library's and the host's unit tests,
# the interface's tests, the tests against real S3-compatible servers on loopback and the end-to-end tests of the
# real program. All of them are registered with CTest, which prints the closing count.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" --tests
# The host's task tests also run under ThreadSanitizer, in one small extra binary.
bash "$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON -DVELMORA_TSAN_TASK_TESTS=ON
log="$(mktemp /tmp/velmora-ctest.XXXXXX)"
trap 'rm -f "$log"' EXIT
status=0
bash "$root/scripts/test-session.sh" ctest --test-dir "$root/build" --output-on-failure --timeout 900 -j "$(nproc)" \
  2>&1 | tee "$log" || status=$?
# Here every test gets what it needs (the display, the session bus, the keyring, the servers, xdotool), so a test
# that skipped hid a failure.
if skipped="$(grep -E ' \(Skipped\)$' "$log")"; then
  echo "These tests skipped inside the test command, which counts as a failure:" >&2
  echo "$skipped" >&2
  status=1
fi
exit "$status"
