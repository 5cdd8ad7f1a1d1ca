#!/usr/bin/env bash
# Installs what is missing, builds Velmora and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "$root/build/apps/desktop/host/velmora" "$@"
