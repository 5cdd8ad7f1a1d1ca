#!/usr/bin/env bash
# Builds the record readers' fuzz target with clang's libFuzzer (address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs it: `scripts/fuzz-records.sh [SECONDS]` (default 60). What it finds beyond the seeds is
# kept in build-fuzz/vault-sync/tests/fuzz/corpus-records; a crash leaves its input as crash-* in the current folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DVELMORA_BUILD_HOST=OFF -DVELMORA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target records_fuzz
"$build/vault-sync/tests/fuzz/records_fuzz" -max_total_time="$seconds" -timeout=5 \
  "$build/vault-sync/tests/fuzz/corpus-records" "$root/vault-sync/tests/fuzz/corpus/records"
