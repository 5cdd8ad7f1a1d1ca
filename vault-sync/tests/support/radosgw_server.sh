#!/usr/bin/env bash
# Starts or stops a single-node Ceph cluster with radosgw on loopback for the store tests: one monitor, one
# in-memory OSD, no manager, and one S3 user. Nothing is kept on disk beyond STATE_DIR.
#   radosgw_server.sh start STATE_DIR   starts it in the background, waits until S3 answers, writes STATE_DIR/server.conf
#   radosgw_server.sh stop STATE_DIR    stops the daemons started into STATE_DIR
# Missing Ceph packages are an error (scripts/install-deps.sh --tests installs them): the tests must fail, not skip.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
action="${1:?start or stop}"
state="${2:?state folder}"
access_key="velmora-test-access"
secret_key="velmora-test-secret-3f9a1c"

stop() {
  # radosgw and the monitor end on SIGTERM; ceph-osd may ignore it for seconds, and its data lives in memory only,
  # so it gets SIGKILL at once.
  for name in radosgw osd mon; do
    [[ -f "$state/$name.pid" ]] || continue
    pid="$(cat "$state/$name.pid")"
    if [[ "$name" == osd ]]; then kill -9 "$pid" 2>/dev/null || true; else kill "$pid" 2>/dev/null || true; fi
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$state/$name.pid"
  done
  rm -f "$state/server.conf"
}

fail() {
  echo "radosgw did not start: $*" >&2
  for log in "$state"/log/*.log; do [[ -f "$log" ]] && { echo "== $log" >&2; tail -20 "$log" >&2; }; done
  stop
  exit 1
}

wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

start() {
  for tool in ceph-authtool monmaptool ceph-mon ceph-osd ceph radosgw radosgw-admin; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh --tests" >&2; exit 1; }
  done
  stop
  rm -rf "$state"
  mkdir -p "$state"/{mon,osd0,rgw,run,log}
  local fsid mon_port rgw_port conf="$state/ceph.conf"
  fsid="$(uuidgen)"
  mon_port="$(python3 "$here/free_port.py")"
  rgw_port="$(python3 "$here/free_port.py")"
  cat > "$conf" <<CONF
[global]
fsid = $fsid
mon host = v2:127.0.0.1:$mon_port
public addr = 127.0.0.1
ms bind msgr1 = false
ms bind ipv6 = false
auth cluster required = cephx
auth service required = cephx
auth client required = cephx
keyring = $state/admin.keyring
run dir = $state/run
admin socket = $state/run/\$name.asok
log file = $state/log/\$name.log
pid file = $state/run/\$name.pid
osd pool default size = 1
osd pool default min size = 1
osd pool default pg num = 8
osd pool default pgp num = 8
osd pool default pg autoscale mode = off
mon allow pool size one = true
mon warn on pool no redundancy = false
mon data avail warn = 1
mon data avail crit = 0
mon osd full ratio = .99
mon osd nearfull ratio = .98
osd failsafe full ratio = .999

[mon.a]
mon data = $state/mon

[osd.0]
osd data = $state/osd0
osd objectstore = memstore
keyring = $state/osd0/keyring

[client.rgw.a]
rgw frontends = beast endpoint=127.0.0.1:$rgw_port
rgw data = $state/rgw
keyring = $state/rgw.keyring
CONF

  ceph-authtool --create-keyring "$state/mon.keyring" --gen-key -n mon. --cap mon 'allow *' >/dev/null
  ceph-authtool --create-keyring "$state/admin.keyring" --gen-key -n client.admin \
    --cap mon 'allow *' --cap osd 'allow *' --cap mgr 'allow *' >/dev/null
  ceph-authtool "$state/mon.keyring" --import-keyring "$state/admin.keyring" >/dev/null
  monmaptool --create --addv a "[v2:127.0.0.1:$mon_port]" --fsid "$fsid" "$state/monmap" >/dev/null
  ceph-mon -c "$conf" --mkfs -i a --monmap "$state/monmap" --keyring "$state/mon.keyring" \
    >"$state/log/mkfs-mon.out" 2>&1 || fail "ceph-mon --mkfs"
  setsid ceph-mon -c "$conf" -i a -f >"$state/log/mon.out" 2>&1 < /dev/null &
  echo $! > "$state/mon.pid"

  local osd_uuid osd_secret
  osd_uuid="$(uuidgen)"
  osd_secret="$(ceph-authtool --gen-print-key)"
  printf '{"cephx_secret": "%s"}' "$osd_secret" > "$state/osd-new.json"
  wait_for 120 ceph -c "$conf" --connect-timeout 5 mon stat || fail "monitor does not answer"
  ceph -c "$conf" osd new "$osd_uuid" -i "$state/osd-new.json" >/dev/null || fail "ceph osd new"
  ceph-authtool --create-keyring "$state/osd0/keyring" --name osd.0 --add-key "$osd_secret" >/dev/null
  ceph-osd -c "$conf" -i 0 --mkfs --osd-uuid "$osd_uuid" >"$state/log/mkfs-osd.out" 2>&1 || fail "ceph-osd --mkfs"
  setsid ceph-osd -c "$conf" -i 0 -f >"$state/log/osd.out" 2>&1 < /dev/null &
  echo $! > "$state/osd.pid"
  osd_up() { ceph -c "$conf" osd stat 2>/dev/null | grep -q ' 1 up'; }
  wait_for 120 osd_up || fail "the OSD did not come up"

  ceph -c "$conf" auth get-or-create client.rgw.a mon 'allow rw' osd 'allow rwx' -o "$state/rgw.keyring" \
    >/dev/null || fail "rgw key"
  setsid radosgw -c "$conf" -n client.rgw.a -f >"$state/log/radosgw.out" 2>&1 < /dev/null &
  echo $! > "$state/radosgw.pid"
  wait_for 120 curl -s -o /dev/null --max-time 5 "http://127.0.0.1:$rgw_port/" || fail "radosgw does not answer"
  radosgw-admin -c "$conf" -n client.admin user create --uid=velmora-test --display-name=velmora-test \
    --access-key="$access_key" --secret="$secret_key" >/dev/null || fail "radosgw-admin user create"
  printf 'name=radosgw\nendpoint=http://127.0.0.1:%s\naccess_key=%s\nsecret_key=%s\n' \
    "$rgw_port" "$access_key" "$secret_key" > "$state/server.conf"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
