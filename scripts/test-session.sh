#!/usr/bin/env bash
# Runs a command inside the private desktop session the tests need: a fresh HOME and runtime folder, a D-Bus
# session bus with an unlocked keyring, and a virtual X display. Everything started here ends with the command.
set -euo pipefail
session_home="$(mktemp -d /tmp/velmora-test-home.XXXXXX)"
runtime_dir="$(mktemp -d /tmp/velmora-test-runtime.XXXXXX)"
chmod 700 "$runtime_dir"
mkdir -p "$session_home/.cache" "$session_home/.local/share" "$session_home/.config"
cleanup() { rm -rf "$session_home" "$runtime_dir"; }
trap cleanup EXIT

export VELMORA_REAL_HOME="${HOME:-/root}"
# A per-user Python (moto for the store tests) finds its root through HOME unless told; keep it on the real one.
if [[ -z "${PYENV_ROOT:-}" && -d "$VELMORA_REAL_HOME/.pyenv" ]]; then export PYENV_ROOT="$VELMORA_REAL_HOME/.pyenv"; fi
export HOME="$session_home" XDG_RUNTIME_DIR="$runtime_dir" NO_AT_BRIDGE=1
export XDG_DATA_HOME="$session_home/.local/share" XDG_CONFIG_HOME="$session_home/.config" XDG_CACHE_HOME="$session_home/.cache"
# npm keeps its cache under the real home so the session does not download again.
export npm_config_cache="$VELMORA_REAL_HOME/.npm"

# The display: Xvfb picks a free display number itself (-displayfd), so sessions started side by side on one machine
# never race for the same number.
dbus-run-session -- bash -c '
  display_file="$1"
  shift
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>"$display_file.log" &
  xvfb=$!
  for _ in $(seq 600); do
    [[ -s "$display_file" ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s "$display_file" ]]; then
    echo "Xvfb did not start a display:" >&2
    cat "$display_file.log" >&2
    kill "$xvfb" 2>/dev/null
    exit 1
  fi
  export DISPLAY=":$(cat "$display_file")"
  printf %s velmora-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  "$@"
  status=$?
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  exit "$status"' velmora-test-session "$runtime_dir/display" "$@"
