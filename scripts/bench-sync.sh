#!/usr/bin/env bash
# Sync benchmark: Velmora's sync pass side by side with rclone (crypt over s3) on the same generated vault and the
# same moto server, reached through a loopback proxy that delays every request as a distant bucket would.
# For each vault size it prints, as the minimum and median of interleaved runs:
#   first upload            Velmora's first pass of a full vault      vs  rclone sync (default transfers)
#   first download          a new empty device's first pass           vs  rclone copy into an empty folder
#   nothing changed         a pass with nothing to do                 vs  rclone bisync
#   one note edited         a pass after one edited note              vs  rclone bisync
# with the requests each side sent, peak memory, and Velmora's pass CPU time per 1,000 files. Then the speed of
# hashing the first vault's files against `openssl dgst -sha256`, and of opening stored objects of random bytes
# against the bare cipher.
#
#   scripts/bench-sync.sh [--latency-ms MS] [--runs N] [NOTES ...]
#     --latency-ms   delay of every request on its way to the server (default 20; 0 talks to moto directly)
#     --runs         interleaved runs of each pair (default 3)
#     NOTES          vault sizes, notes of 1-4 KB plus three attachments of 1, 3 and 5 MB (default 10000)
#
# A run of either side that fails (a non-zero exit, or files missing on the far side) ends the benchmark with an
# error instead of counting as a time. Needs the build in build/ and the packages of scripts/install-deps.sh --tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
latency_ms=20
runs=3
sizes=()
while (($#)); do
  case "$1" in
    --latency-ms) latency_ms="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) sizes+=("$1"); shift ;;
  esac
done
((${#sizes[@]})) || sizes=(10000)
bench="$root/build/vault-sync/tests/sync_pass_bench"
crypto_bench="$root/build/vault-sync/tests/crypto_speed_bench"
[[ -x "$bench" && -x "$crypto_bench" ]] || { echo "build first: $bench or $crypto_bench is missing" >&2; exit 1; }
command -v rclone >/dev/null || { echo "rclone is missing: run scripts/install-deps.sh --tests" >&2; exit 1; }

work="$(mktemp -d /tmp/velmora-bench-XXXXXX)"
proxy_pid=""
cleanup() {
  [[ -n "$proxy_pid" ]] && kill "$proxy_pid" 2>/dev/null || true
  bash "$root/vault-sync/tests/support/moto_server.sh" stop "$work/moto" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "benchmark failed: $*" >&2; exit 1; }

bash "$root/vault-sync/tests/support/moto_server.sh" start "$work/moto"
moto_endpoint="$(sed -n 's/^endpoint=//p' "$work/moto/server.conf")"
endpoint="$moto_endpoint"
if [[ "$latency_ms" != 0 ]]; then
  python3 "$root/scripts/latency-proxy.py" "${moto_endpoint##*:}" "$latency_ms" "$work/proxy.port" &
  proxy_pid=$!
  for _ in $(seq 100); do [[ -s "$work/proxy.port" ]] && break; sleep 0.1; done
  [[ -s "$work/proxy.port" ]] || fail "the latency proxy did not start"
  endpoint="http://127.0.0.1:$(cat "$work/proxy.port")"
fi
# Requests the server has answered so far: moto logs one line per request.
requests_so_far() { grep -cE '"(GET|PUT|HEAD|POST|DELETE) ' "$work/moto/moto.log" || true; }
make_bucket() { curl -sf -X PUT "$moto_endpoint/$1" >/dev/null || fail "cannot create bucket $1"; }
count_files() { find "$1" -type f -not -path '*/.velmora/*' | wc -l; }

key="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')"
export RCLONE_CONFIG="$work/rclone.conf"
unset AWS_CA_BUNDLE
cat > "$RCLONE_CONFIG" <<CONF
[s3]
type = s3
provider = Other
endpoint = $endpoint
access_key_id = test
secret_access_key = test
region = us-east-1
CONF
rclone_password="$(rclone obscure velmora-bench-pass)"
# A crypt remote over its own bucket.
crypt_remote() {
  make_bucket "$1"
  printf '\n[%s]\ntype = crypt\nremote = s3:%s/vault\npassword = %s\n' "$1" "$1" "$rclone_password" >> "$RCLONE_CONFIG"
}

# Each measurement appends one line to $work/results: SIZE CASE SIDE SECONDS REQUESTS PEAK_MB CPU_SECONDS
record() { echo "$*" >> "$work/results"; }

# velmora SIZE CASE VAULT BUCKET EXPECT_UP EXPECT_DOWN: one pass, checked against the counts it must report.
velmora() {
  local size="$1" case="$2" vault="$3" bucket="$4" expect_up="$5" expect_down="$6" before line
  before="$(requests_so_far)"
  line="$(VELMORA_TEST_S3_ENDPOINT="$endpoint" "$bench" "$vault" "$bucket" "$key")" || fail "velmora $case: the pass failed"
  local up down
  up="$(sed -n 's/.*uploaded=\([0-9]*\).*/\1/p' <<<"$line")"
  down="$(sed -n 's/.*downloaded=\([0-9]*\).*/\1/p' <<<"$line")"
  [[ "$up" == "$expect_up" && "$down" == "$expect_down" ]] ||
    fail "velmora $case: uploaded $up, downloaded $down; expected $expect_up and $expect_down"
  record "$size" "$case" velmora \
    "$(sed -n 's/.*seconds=\([0-9.]*\) cpu.*/\1/p' <<<"$line")" "$(($(requests_so_far) - before))" \
    "$(sed -n 's/.*peak_rss_mb=\([0-9.]*\).*/\1/p' <<<"$line")" "$(sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p' <<<"$line")"
}

# rclone_run SIZE CASE rclone-arguments...: one timed rclone command.
rclone_run() {
  local size="$1" case="$2" before start end peak
  shift 2
  before="$(requests_so_far)"
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/rclone.mem" rclone "$@" >"$work/rclone.log" 2>&1 ||
    { tail -5 "$work/rclone.log" >&2; fail "rclone $case exited with an error"; }
  end=$(date +%s.%N)
  peak="$(tail -1 "$work/rclone.mem")"
  record "$size" "$case" rclone "$(python3 -c "print(round($end - $start, 3))")" "$(($(requests_so_far) - before))" \
    "$(python3 -c "print(round($peak / 1024, 1))")" -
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

for notes in "${sizes[@]}"; do
  files=$((notes + 3))
  source="$work/source-$notes"
  echo "generating $notes notes and 3 attachments" >&2
  generate "$source" "$notes"
  for run in $(seq "$runs"); do
    echo "$notes notes: first upload and download, run $run of $runs" >&2
    tag="$notes-$run"
    rm -rf "$work/up" "$work/down" "$work/rclone-down"
    cp -a "$source" "$work/up"
    make_bucket "velmora-$tag"
    velmora "$notes" "first upload" "$work/up" "velmora-$tag" "$files" 0
    crypt_remote "rclone-$tag"
    rclone_run "$notes" "first upload" sync "$source" "rclone-$tag:"
    [[ "$(rclone lsf -R --files-only "rclone-$tag:" | wc -l)" == "$files" ]] || fail "rclone sync left files out"
    mkdir -p "$work/down"
    velmora "$notes" "first download" "$work/down" "velmora-$tag" 0 "$files"
    [[ "$(count_files "$work/down")" == "$files" ]] || fail "velmora's first download left files out"
    rclone_run "$notes" "first download" copy "rclone-$tag:" "$work/rclone-down"
    [[ "$(count_files "$work/rclone-down")" == "$files" ]] || fail "rclone copy left files out"
  done

  # The steady state: the last run's vault and bucket, and rclone bisync on a copy of the vault.
  rm -rf "$work/bisync-vault" "$work/bisync"
  cp -a "$source" "$work/bisync-vault"
  rclone bisync "$work/bisync-vault" "rclone-$tag:" --resync --workdir "$work/bisync" >/dev/null 2>&1 ||
    fail "rclone bisync --resync failed"
  for run in $(seq "$runs"); do
    echo "$notes notes: nothing changed and one note edited, run $run of $runs" >&2
    velmora "$notes" "nothing changed" "$work/up" "velmora-$tag" 0 0
    rclone_run "$notes" "nothing changed" bisync "$work/bisync-vault" "rclone-$tag:" --workdir "$work/bisync"
    echo "edited in run $run" >> "$work/up/notes/note-00000.md"
    echo "edited in run $run" >> "$work/bisync-vault/notes/note-00000.md"
    velmora "$notes" "one note edited" "$work/up" "velmora-$tag" 1 0
    rclone_run "$notes" "one note edited" bisync "$work/bisync-vault" "rclone-$tag:" --workdir "$work/bisync"
  done
done

python3 - "$work/results" "$latency_ms" "$runs" <<'PY'
import collections, statistics, sys
results, latency, runs = sys.argv[1], sys.argv[2], sys.argv[3]
rows = collections.OrderedDict()
for line in open(results):
    *head, seconds, requests, peak, cpu = line.split()
    size, side = head[0], head[-1]
    case = " ".join(head[1:-1])
    rows.setdefault((int(size), case), {}).setdefault(side, []).append(
        (float(seconds), int(requests), float(peak), None if cpu == "-" else float(cpu)))
targets = {"first upload": 1.0, "first download": 1.0, "nothing changed": 0.05, "one note edited": 0.05}
bound = 64 + 3 * 5
where = "directly" if latency == "0" else "through a proxy adding %s ms to every request" % latency
print("moto on loopback, reached %s; %s interleaved runs; times in seconds as min / median" % (where, runs))
print("%-7s %-16s %17s %17s %7s %7s %15s %8s %7s %10s" % (
    "notes", "pass", "velmora", "rclone", "ratio", "target", "requests v / r", "peak v", "peak r", "cpu/1k v"))
failed = []
for (size, case), sides in rows.items():
    v, r = sides["velmora"], sides["rclone"]
    vt, rt = [x[0] for x in v], [x[0] for x in r]
    ratio = statistics.median(vt) / statistics.median(rt)
    peak = max(x[2] for x in v)
    cpu = statistics.median(x[3] for x in v) / (size + 3) * 1000
    print("%-7d %-16s %7.2f / %7.2f %7.2f / %7.2f %7.3f %7s %7d / %-7d %6.1f MB %5.0f MB %8.3f s" % (
        size, case, min(vt), statistics.median(vt), min(rt), statistics.median(rt), ratio,
        "<= %g" % targets[case], statistics.median(x[1] for x in v), statistics.median(x[1] for x in r), peak,
        max(x[2] for x in r), cpu))
    if ratio > targets[case]:
        failed.append("%d %s: ratio %.3f over %g" % (size, case, ratio, targets[case]))
    if peak > bound:
        failed.append("%d %s: peak %.1f MB over %d MB" % (size, case, peak, bound))
print("peak memory bound: 64 MB + 3 x 5 MB = %d MB; ratios compare medians" % bound)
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
