#!/usr/bin/env bash
# Sync benchmark: Velmora's sync pass side by side with rclone (crypt over s3) on the same generated vault and the
# same S3 server (moto, and Ceph's radosgw, which checks every signature), reached through a loopback proxy that
# delays every request as a distant bucket would. For each server and vault size it prints, as the minimum and
# median of interleaved runs:
#   first upload            Velmora's first pass of a full vault      vs  rclone sync (default transfers, and 8
#                                                                          transfers: Velmora's requests in flight)
#   first download          a new empty device's first pass           vs  rclone copy into an empty folder (default
#                                                                          transfers, and 8 transfers)
#   nothing changed         a pass with nothing to do                 vs  rclone bisync
#   one note edited         a pass after one edited note              vs  rclone bisync
# with the requests each side sent (and Velmora's per file moved), peak memory, Velmora's pass CPU time per 1,000
# files and the machine's load average during the runs. Then the speed of hashing the first vault's files against
# `openssl dgst -sha256`, and of opening stored objects of random bytes against the bare cipher.
#
#   scripts/bench-sync.sh [--latency-ms MS] [--runs N] [--servers LIST] [--no-bisync] [--downloads-only] [NOTES ...]
#     --latency-ms   delay of every request on its way to the server (default 20; 0 talks to the server directly)
#     --runs         interleaved runs of each pair (default 3)
#     --servers      comma-separated, of moto and radosgw (default both)
#     --no-bisync    leave rclone bisync out (it takes minutes per pass at 10,000 notes); Velmora's steady-state
#                    passes still run
#     --downloads-only  only the first downloads: each side uploads the vault once (Velmora's upload is timed,
#                    rclone's is not), then the runs time Velmora's and rclone's downloads of it, interleaved
#     NOTES          vault sizes, notes of 1-4 KB plus three attachments of 1, 3 and 5 MB (default 10000)
#
# A run of either side that fails (a non-zero exit, or files missing on the far side) ends the benchmark with an
# error instead of counting as a time. Needs the build in build/ and the packages of scripts/install-deps.sh --tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
latency_ms=20
runs=3
servers=moto,radosgw
bisync=1
downloads_only=0
sizes=()
while (($#)); do
  case "$1" in
    --latency-ms) latency_ms="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --servers) servers="$2"; shift 2 ;;
    --no-bisync) bisync=0; shift ;;
    --downloads-only) downloads_only=1; shift ;;
    -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
    *) sizes+=("$1"); shift ;;
  esac
done
((${#sizes[@]})) || sizes=(10000)
IFS=, read -r -a server_list <<<"$servers"
for server in "${server_list[@]}"; do
  [[ "$server" == moto || "$server" == radosgw ]] || { echo "unknown server: $server" >&2; exit 2; }
done
bench="$root/build/vault-sync/tests/sync_pass_bench"
crypto_bench="$root/build/vault-sync/tests/crypto_speed_bench"
[[ -x "$bench" && -x "$crypto_bench" ]] || { echo "build first: $bench or $crypto_bench is missing" >&2; exit 1; }
command -v rclone >/dev/null || { echo "rclone is missing: run scripts/install-deps.sh --tests" >&2; exit 1; }

work="$(mktemp -d /tmp/velmora-bench-XXXXXX)"
proxy_pid=""
server=""
stop_server() {
  [[ -n "$proxy_pid" ]] && kill "$proxy_pid" 2>/dev/null || true
  proxy_pid=""
  [[ -n "$server" ]] && bash "$root/vault-sync/tests/support/${server}_server.sh" stop "$work/$server" >/dev/null 2>&1 || true
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "benchmark failed: $*" >&2; exit 1; }
load_average() { cut -d' ' -f1 /proc/loadavg; }

# start_server NAME: starts the server and the latency proxy in front of it; sets server_endpoint (direct),
# endpoint (through the proxy), access_key, secret_key and server_log.
start_server() {
  server="$1"
  bash "$root/vault-sync/tests/support/${server}_server.sh" start "$work/$server" >&2
  server_endpoint="$(sed -n 's/^endpoint=//p' "$work/$server/server.conf")"
  access_key="$(sed -n 's/^access_key=//p' "$work/$server/server.conf")"
  secret_key="$(sed -n 's/^secret_key=//p' "$work/$server/server.conf")"
  if [[ "$server" == moto ]]; then server_log="$work/moto/moto.log"; else server_log="$work/radosgw/log/client.rgw.a.log"; fi
  endpoint="$server_endpoint"
  if [[ "$latency_ms" != 0 ]]; then
    rm -f "$work/proxy.port"
    python3 "$root/scripts/latency-proxy.py" "${server_endpoint##*:}" "$latency_ms" "$work/proxy.port" &
    proxy_pid=$!
    for _ in $(seq 100); do [[ -s "$work/proxy.port" ]] && break; sleep 0.1; done
    [[ -s "$work/proxy.port" ]] || fail "the latency proxy did not start"
    endpoint="http://127.0.0.1:$(cat "$work/proxy.port")"
  fi
  export RCLONE_CONFIG="$work/rclone-$server.conf"
  cat > "$RCLONE_CONFIG" <<CONF
[s3]
type = s3
provider = Other
endpoint = $endpoint
access_key_id = $access_key
secret_access_key = $secret_key
region = us-east-1
CONF
}
# Requests the server has answered so far: both servers log one line per request with its quoted request line.
requests_so_far() { grep -cE '"(GET|PUT|HEAD|POST|DELETE) ' "$server_log" || true; }
make_bucket() {
  if [[ "$server" == moto ]]; then
    curl -sf -X PUT "$server_endpoint/$1" >/dev/null || fail "cannot create bucket $1"
  else
    curl -sf -X PUT --aws-sigv4 "aws:amz:us-east-1:s3" --user "$access_key:$secret_key" \
      -H "x-amz-content-sha256: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" \
      "$server_endpoint/$1" >/dev/null || fail "cannot create bucket $1"
  fi
}
count_files() { find "$1" -type f -not -path '*/.velmora/*' | wc -l; }

key="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')"
unset AWS_CA_BUNDLE
rclone_password="$(rclone obscure velmora-bench-pass)"
# A crypt remote over its own bucket.
crypt_remote() {
  make_bucket "$1"
  printf '\n[%s]\ntype = crypt\nremote = s3:%s/vault\npassword = %s\n' "$1" "$1" "$rclone_password" >> "$RCLONE_CONFIG"
}

# Each measurement appends one line to $work/results:
#   SERVER SIZE CASE SIDE SECONDS REQUESTS PEAK_MB CPU_SECONDS LOAD FILES_MOVED
record() { echo "$server $*" >> "$work/results"; }

# velmora SIZE CASE VAULT BUCKET EXPECT_UP EXPECT_DOWN: one pass, checked against the counts it must report.
velmora() {
  local size="$1" case="$2" vault="$3" bucket="$4" expect_up="$5" expect_down="$6" before line load
  load="$(load_average)"
  before="$(requests_so_far)"
  line="$(VELMORA_TEST_S3_ENDPOINT="$endpoint" BENCH_ACCESS_KEY="$access_key" BENCH_SECRET_KEY="$secret_key" \
    "$bench" "$vault" "$bucket" "$key")" || fail "velmora $case on $server: the pass failed"
  local up down
  up="$(sed -n 's/.*uploaded=\([0-9]*\).*/\1/p' <<<"$line")"
  down="$(sed -n 's/.*downloaded=\([0-9]*\).*/\1/p' <<<"$line")"
  [[ "$up" == "$expect_up" && "$down" == "$expect_down" ]] ||
    fail "velmora $case on $server: uploaded $up, downloaded $down; expected $expect_up and $expect_down"
  record "$size" "$case" velmora \
    "$(sed -n 's/.*seconds=\([0-9.]*\) cpu.*/\1/p' <<<"$line")" "$(($(requests_so_far) - before))" \
    "$(sed -n 's/.*peak_rss_mb=\([0-9.]*\).*/\1/p' <<<"$line")" "$(sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p' <<<"$line")" \
    "$load" "$((up + down))"
  echo "  $server $size $case: velmora $(sed -n 's/.*seconds=\([0-9.]*\) cpu.*/\1/p' <<<"$line") s, load $load" >&2
}

# rclone_run SIZE CASE SIDE rclone-arguments...: one timed rclone command.
rclone_run() {
  local size="$1" case="$2" side="$3" before start end peak load
  shift 3
  load="$(load_average)"
  before="$(requests_so_far)"
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/rclone.mem" rclone "$@" >"$work/rclone.log" 2>&1 ||
    { tail -5 "$work/rclone.log" >&2; fail "rclone $case on $server exited with an error"; }
  end=$(date +%s.%N)
  peak="$(tail -1 "$work/rclone.mem")"
  record "$size" "$case" "$side" "$(python3 -c "print(round($end - $start, 3))")" "$(($(requests_so_far) - before))" \
    "$(python3 -c "print(round($peak / 1024, 1))")" - "$load" -
  echo "  $server $size $case: $side $(python3 -c "print(round($end - $start, 1))") s, load $load" >&2
}

generate() {
  python3 - "$1" "$2" <<'PY'
import os, random, sys
vault, count = sys.argv[1], int(sys.argv[2])
random.seed(7)
words = "idea note project insight capture review weekly connection area spark draft publish".split()
for i in range(count):
    folder = os.path.join(vault, ["notes", "sparks", "projects", "daily-logs"][i % 4])
    os.makedirs(folder, exist_ok=True)
    size = random.randint(1024, 4096)
    text = "---\ntitle: Note %d\n---\n" % i
    while len(text) < size:
        text += " ".join(random.choice(words) for _ in range(12)) + "\n"
    with open(os.path.join(folder, "note-%05d.md" % i), "w") as f:
        f.write(text[:size])
os.makedirs(os.path.join(vault, "attachments"), exist_ok=True)
for i, mb in enumerate((1, 3, 5)):
    with open(os.path.join(vault, "attachments", "file-%d.bin" % i), "wb") as f:
        f.write(os.urandom(mb * 1024 * 1024))
PY
}

# first_downloads SIZE TAG FILES: a new device's download of bucket velmora-TAG against rclone copy of rclone-TAG,
# with rclone's default transfers and with 8, each into an empty folder.
first_downloads() {
  local notes="$1" tag="$2" files="$3"
  rm -rf "$work/down" "$work/rclone-down" "$work/rclone-down8"
  mkdir -p "$work/down"
  velmora "$notes" "first download" "$work/down" "velmora-$tag" 0 "$files"
  [[ "$(count_files "$work/down")" == "$files" ]] || fail "velmora's first download left files out"
  rclone_run "$notes" "first download" rclone copy "rclone-$tag:" "$work/rclone-down"
  [[ "$(count_files "$work/rclone-down")" == "$files" ]] || fail "rclone copy left files out"
  rclone_run "$notes" "first download" rclone-8 copy --transfers 8 "rclone-$tag:" "$work/rclone-down8"
  [[ "$(count_files "$work/rclone-down8")" == "$files" ]] || fail "rclone copy --transfers 8 left files out"
}

for notes in "${sizes[@]}"; do
  echo "generating $notes notes and 3 attachments" >&2
  generate "$work/source-$notes" "$notes"
done

for server_name in "${server_list[@]}"; do
  start_server "$server_name"
  for notes in "${sizes[@]}"; do
    files=$((notes + 3))
    source="$work/source-$notes"
    if ((downloads_only)); then
      tag="$notes"
      rm -rf "$work/up"
      cp -a "$source" "$work/up"
      make_bucket "velmora-$tag"
      velmora "$notes" "first upload" "$work/up" "velmora-$tag" "$files" 0
      crypt_remote "rclone-$tag"
      rclone sync --transfers 8 "$source" "rclone-$tag:" >"$work/rclone.log" 2>&1 ||
        { tail -5 "$work/rclone.log" >&2; fail "rclone sync on $server exited with an error"; }
      for run in $(seq "$runs"); do
        echo "$server $notes notes: first download, run $run of $runs (load $(load_average))" >&2
        first_downloads "$notes" "$tag" "$files"
      done
      continue
    fi
    for run in $(seq "$runs"); do
      echo "$server $notes notes: first upload and download, run $run of $runs (load $(load_average))" >&2
      tag="$notes-$run"
      rm -rf "$work/up" "$work/down" "$work/rclone-down" "$work/rclone-down8"
      cp -a "$source" "$work/up"
      make_bucket "velmora-$tag"
      velmora "$notes" "first upload" "$work/up" "velmora-$tag" "$files" 0
      crypt_remote "rclone-$tag"
      rclone_run "$notes" "first upload" rclone sync "$source" "rclone-$tag:"
      [[ "$(rclone lsf -R --files-only "rclone-$tag:" | wc -l)" == "$files" ]] || fail "rclone sync left files out"
      crypt_remote "rclone8-$tag"
      rclone_run "$notes" "first upload" rclone-8 sync --transfers 8 "$source" "rclone8-$tag:"
      [[ "$(rclone lsf -R --files-only "rclone8-$tag:" | wc -l)" == "$files" ]] || fail "rclone sync --transfers 8 left files out"
      first_downloads "$notes" "$tag" "$files"
    done

    # The steady state: the last run's vault and bucket, and rclone bisync on a copy of the vault.
    rm -rf "$work/bisync-vault" "$work/bisync"
    cp -a "$source" "$work/bisync-vault"
    if ((bisync)); then
      rclone bisync "$work/bisync-vault" "rclone-$tag:" --resync --workdir "$work/bisync" >/dev/null 2>&1 ||
        fail "rclone bisync --resync failed"
    fi
    for run in $(seq "$runs"); do
      echo "$server $notes notes: nothing changed and one note edited, run $run of $runs (load $(load_average))" >&2
      velmora "$notes" "nothing changed" "$work/up" "velmora-$tag" 0 0
      if ((bisync)); then
        rclone_run "$notes" "nothing changed" rclone bisync "$work/bisync-vault" "rclone-$tag:" --workdir "$work/bisync"
      fi
      echo "edited in run $run" >> "$work/up/notes/note-00000.md"
      echo "edited in run $run" >> "$work/bisync-vault/notes/note-00000.md"
      velmora "$notes" "one note edited" "$work/up" "velmora-$tag" 1 0
      if ((bisync)); then
        rclone_run "$notes" "one note edited" rclone bisync "$work/bisync-vault" "rclone-$tag:" --workdir "$work/bisync"
      fi
    done
  done
  stop_server
done

python3 - "$work/results" "$latency_ms" "$runs" "$(nproc)" <<'PY'
import collections, statistics, sys
results, latency, runs, cores = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
rows = collections.OrderedDict()
for line in open(results):
    server, size, *middle, side, seconds, requests, peak, cpu, load, moved = line.split()
    case = " ".join(middle)
    rows.setdefault((server, int(size), case), {}).setdefault(side, []).append(dict(
        seconds=float(seconds), requests=int(requests), peak=float(peak), cpu=None if cpu == "-" else float(cpu),
        load=float(load), moved=None if moved == "-" else int(moved)))
targets = {"first upload": 1.0, "first download": 1.0, "nothing changed": 0.05, "one note edited": 0.05}
# Against rclone with as many transfers as Velmora keeps requests in flight (8).
targets_8 = {"first upload": 0.6, "first download": 0.8}
target_per_file = 1.05  # requests per file of a first upload
bound = 64 + 3 * 5
where = "directly" if latency == "0" else "through a proxy adding %s ms to every request" % latency
print("servers on loopback, reached %s; %s interleaved runs; times in seconds as min / median" % (where, runs))
print("%-8s %-7s %-16s %17s %17s %6s %17s %6s %15s %8s %8s %6s %10s %11s" % (
    "server", "notes", "pass", "velmora", "rclone", "ratio", "rclone x8", "ratio", "requests v / r", "per file",
    "peak v", "peak r", "cpu/1k v", "load"))
failed = []
def spread(values):
    return "%.2f / %.2f" % (min(values), statistics.median(values))
for (server, size, case), sides in rows.items():
    v = sides["velmora"]
    vt = [x["seconds"] for x in v]
    r = sides.get("rclone", [])
    r8 = sides.get("rclone-8", [])
    ratio = statistics.median(vt) / statistics.median(x["seconds"] for x in r) if r else None
    ratio8 = statistics.median(vt) / statistics.median(x["seconds"] for x in r8) if r8 else None
    peak = max(x["peak"] for x in v)
    cpu = statistics.median(x["cpu"] for x in v) / (size + 3) * 1000
    requests_v = statistics.median(x["requests"] for x in v)
    moved = statistics.median(x["moved"] for x in v)
    per_file = requests_v / moved if moved and case.startswith("first") else None
    loads = [x["load"] for side in sides.values() for x in side]
    print("%-8s %-7d %-16s %17s %17s %6s %17s %6s %7d / %-7s %8s %6.1f MB %6s %8.3f s %11s" % (
        server, size, case, spread(vt), spread([x["seconds"] for x in r]) if r else "not run",
        "%.3f" % ratio if ratio is not None else "-", spread([x["seconds"] for x in r8]) if r8 else "-",
        "%.3f" % ratio8 if ratio8 is not None else "-", requests_v,
        "%d" % statistics.median(x["requests"] for x in r) if r else "-",
        "%.3f" % per_file if per_file is not None else "-", peak,
        "%.0f MB" % max(x["peak"] for x in r) if r else "-", cpu, "%.0f-%.0f" % (min(loads), max(loads))))
    if ratio is not None and ratio > targets[case]:
        failed.append("%s %d %s: ratio %.3f over %g" % (server, size, case, ratio, targets[case]))
    if ratio8 is not None and ratio8 > targets_8[case]:
        failed.append("%s %d %s: ratio to rclone x8 %.3f over %g" % (server, size, case, ratio8, targets_8[case]))
    if case == "first upload" and per_file is not None and per_file > target_per_file:
        failed.append("%s %d %s: %.3f requests per file over %g" % (server, size, case, per_file, target_per_file))
    if peak > bound:
        failed.append("%s %d %s: peak %.1f MB over %d MB" % (server, size, case, peak, bound))
print("targets: ratios to rclone <= 1 (first upload, first download) and <= 0.05 (steady state); against rclone with"
      " 8 transfers (Velmora's requests in flight) first upload <= %g and first download <= %g; first upload <= %g"
      " requests per file; ratios compare medians; load is the 1-minute load average at the start of each run"
      " (%s cores)" % (targets_8["first upload"], targets_8["first download"], target_per_file, cores))
print("peak memory bound: 64 MB + 3 x 5 MB = %d MB" % bound)
for line in failed:
    print("target missed: " + line)
PY

# Hashing: the files of the first vault (at most 5,000 notes and the attachments), best of five each way.
mapfile -t hashed < <(find "$work/source-${sizes[0]}" -type f | sort | head -n 5003)
velmora_hash="$("$crypto_bench" hash "${hashed[@]}")" || fail "hashing failed"
hashed_bytes="$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$velmora_hash")"
# Both in processor time (user and system), as the pass runner measures its own.
openssl_best=1e9
for _ in 1 2 3 4 5; do
  /usr/bin/time -f '%U %S' -o "$work/openssl.time" openssl dgst -sha256 "${hashed[@]}" >/dev/null ||
    fail "openssl dgst failed"
  openssl_best="$(python3 -c "print(min($openssl_best, sum(map(float, open('$work/openssl.time').read().split()))))")"
done
python3 - "$velmora_hash" "$hashed_bytes" "$openssl_best" "${#hashed[@]}" <<'PY'
import sys
line, size, openssl_seconds, files = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
velmora = float(line.split("gbps=")[1])
openssl = size / openssl_seconds / 1e9
print("hashing %s files (%.1f MB): velmora %.2f GB/s, openssl dgst -sha256 %.2f GB/s, ratio %.2f (target >= 0.8)"
      % (files, size / 1e6, velmora, openssl, velmora / openssl))
PY
for mib in 1 16 64; do
  line="$("$crypto_bench" open "$mib")" || fail "opening failed"
  printf 'opening %2d MiB of random bytes: %s (target ratio >= 0.6)\n' "$mib" "$line"
done
