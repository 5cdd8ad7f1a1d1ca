#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the sync library's and the host's unit tests,
# the interface's tests, the tests against real S3-compatible servers on loopback and the end-to-end tests of the
# real program. All of them are registered with CTest, which prints the closing count.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
# The host's task tests also run under ThreadSanitizer, in one small extra binary.
bash "$root/scripts/build.sh" -DVELMORA_TSAN_TASK_TESTS=ON
bash "$root/scripts/test-session.sh" ctest --test-dir "$root/build" --output-on-failure --timeout 900 -j "$(nproc)"
