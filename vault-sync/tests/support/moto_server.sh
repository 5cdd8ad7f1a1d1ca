#!/usr/bin/env bash
# Starts or stops moto's S3 server (no authentication) on a free loopback port for the store tests.
#   moto_server.sh start STATE_DIR   starts it in the background, waits until it answers, writes STATE_DIR/server.conf
#   moto_server.sh stop STATE_DIR    stops the server started into STATE_DIR
# A missing python3 or moto is an error: the tests that need this server must fail, not skip.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
action="${1:?start or stop}"
state="${2:?state folder}"

stop() {
  if [[ -f "$state/pid" ]]; then
    pid="$(cat "$state/pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$state/pid"
  fi
  rm -f "$state/server.conf"
}

case "$action" in
  start)
    stop
    mkdir -p "$state"
    if ! python3 -c 'import moto.server' 2>"$state/import-error.log"; then
      echo "moto is not importable by python3 (see $state/import-error.log); install it to run the store tests" >&2
      exit 1
    fi
    port="$(python3 "$here/free_port.py")"
    # Its own process group, so the ctest run that started it does not wait on it.
    setsid python3 -m moto.server -H 127.0.0.1 -p "$port" >"$state/moto.log" 2>&1 < /dev/null &
    echo $! > "$state/pid"
    for _ in $(seq 100); do
      if curl -s -o /dev/null "http://127.0.0.1:$port/"; then
        printf 'name=moto\nendpoint=http://127.0.0.1:%s\naccess_key=test\nsecret_key=test\n' "$port" \
          > "$state/server.conf"
        exit 0
      fi
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "moto did not start; its log:" >&2
    cat "$state/moto.log" >&2 || true
    stop
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
