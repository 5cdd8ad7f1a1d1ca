#!/usr/bin/env bash
# Installs what building and running Velmora needs, builds the program alone and starts it. A first start installs
# and builds none of the tests: a build folder made here is configured without them (scripts/test.sh turns them on
# again when it runs in the same checkout).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
if [[ ! -f "$root/build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=OFF
fi
cmake --build "$root/build" --target velmora --parallel "$(nproc)"
exec "$root/build/apps/desktop/host/velmora" "$@"
