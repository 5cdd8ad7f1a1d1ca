#!/usr/bin/env bash
# Sync benchmark: Velmora's sync pass side by side with rclone (crypt over s3) on the same generated vault and the
# same S3 server (moto, and Ceph's radosgw, which checks every signature), reached through a loopback proxy that
# delays every request as a distant bucket would. For each server, delay and vault size it prints, as the minimum
# and median of interleaved runs:
#   first upload            Velmora's first pass of a full vault      vs  rclone sync (default transfers, and 8
#                                                                          transfers)
#   first download          a new empty device's first pass           vs  rclone copy into an empty folder (8 and 16
#                                                                          transfers), and a bare parallel GET loop
#                                                                          (curl, one keep-alive connection per request
#                                                                          in flight, signed) over the same objects at
#                                                                          8, 16 and the most requests Velmora had in
#                                                                          flight: the floor
#   nothing changed         a pass with nothing to do                 vs  rclone bisync
#   one note edited         a pass after one edited note              vs  rclone bisync
# with the requests each side sent (and Velmora's per file moved), peak memory, Velmora's pass CPU time per 1,000
# files, the most requests Velmora had in flight and the number it ended with, and the machine's load average during
# the runs. Then the speed of hashing the first vault's files against `openssl dgst -sha256`, and of opening stored
# objects of random bytes against the bare cipher.
#
# With --memory it measures instead the peak memory of every kind of pass on moto directly (no delay), the memory
# series: first upload, a new device's first download, nothing changed, one note edited on the editing device, and
# the pass of the receiving device that brings that edit, each against the bound of 64 MiB plus three times the
# largest file.
#
#   scripts/bench-sync.sh [--latency-ms LIST] [--runs N] [--servers LIST] [--no-bisync] [--downloads-only]
#                         [--memory] [--compare-with BUILD] [NOTES ...]
#     --latency-ms   comma-separated delays of every request on its way to the server (default 20; 0 talks to the
#                    server directly)
#     --runs         interleaved runs of each pair (default 3)
#     --servers      comma-separated, of moto and radosgw (default both)
#     --no-bisync    leave rclone bisync out (it takes minutes per pass at 10,000 notes); Velmora's steady-state
#                    passes still run
#     --downloads-only  only the first downloads: each side uploads the vault once (Velmora's upload is timed,
#                    rclone's is not), then the runs time Velmora's and rclone's downloads of it and the GET loops,
#                    interleaved
#     --memory       the memory series (moto, directly; default 50000 notes)
#     --compare-with BUILD  also run every Velmora pass with the pass runner of another build folder (an earlier
#                    state of the program), interleaved on its own vaults and buckets, as the side "before"
#     NOTES          vault sizes, notes of 1-4 KB plus three attachments of 1, 3 and 5 MB (default 10000)
#
# A run of either side that fails (a non-zero exit, or files missing on the far side) ends the benchmark with an
# error instead of counting as a time. Needs the build in build/ and the packages of scripts/install-deps.sh --tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
latencies=20
runs=3
servers=moto,radosgw
bisync=1
downloads_only=0
memory=0
compare_with=""
sizes=()
while (($#)); do
  case "$1" in
    --latency-ms) latencies="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --servers) servers="$2"; shift 2 ;;
    --no-bisync) bisync=0; shift ;;
    --downloads-only) downloads_only=1; shift ;;
    --memory) memory=1; shift ;;
    --compare-with) compare_with="$2"; shift 2 ;;
    -h|--help) sed -n '2,43p' "$0"; exit 0 ;;
    *) sizes+=("$1"); shift ;;
  esac
done
if ((memory)); then
  ((${#sizes[@]})) || sizes=(50000)
  servers=moto
  latencies=0
fi
((${#sizes[@]})) || sizes=(10000)
IFS=, read -r -a server_list <<<"$servers"
IFS=, read -r -a latency_list <<<"$latencies"
for server in "${server_list[@]}"; do
  [[ "$server" == moto || "$server" == radosgw ]] || { echo "unknown server: $server" >&2; exit 2; }
done
bench="$root/build/vault-sync/tests/sync_pass_bench"
before_bench=""
if [[ -n "$compare_with" ]]; then
  before_bench="$(cd "$compare_with" && pwd)/vault-sync/tests/sync_pass_bench"
  [[ -x "$before_bench" ]] || { echo "no pass runner in $compare_with" >&2; exit 1; }
fi
crypto_bench="$root/build/vault-sync/tests/crypto_speed_bench"
[[ -x "$bench" && -x "$crypto_bench" ]] || { echo "build first: $bench or $crypto_bench is missing" >&2; exit 1; }
command -v rclone >/dev/null || { echo "rclone is missing: run scripts/install-deps.sh --tests" >&2; exit 1; }

work="$(mktemp -d /tmp/velmora-bench-XXXXXX)"
proxy_pid=""
server=""
stop_proxy() {
  [[ -n "$proxy_pid" ]] && kill "$proxy_pid" 2>/dev/null || true
  proxy_pid=""
}
stop_server() {
  stop_proxy
  [[ -n "$server" ]] && bash "$root/vault-sync/tests/support/${server}_server.sh" stop "$work/$server" >/dev/null 2>&1 || true
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "benchmark failed: $*" >&2; exit 1; }
load_average() { cut -d' ' -f1 /proc/loadavg; }

# start_server NAME: starts the server; sets server_endpoint (direct), access_key, secret_key and server_log.
start_server() {
  server="$1"
  bash "$root/vault-sync/tests/support/${server}_server.sh" start "$work/$server" >&2
  server_endpoint="$(sed -n 's/^endpoint=//p' "$work/$server/server.conf")"
  access_key="$(sed -n 's/^access_key=//p' "$work/$server/server.conf")"
  secret_key="$(sed -n 's/^secret_key=//p' "$work/$server/server.conf")"
  if [[ "$server" == moto ]]; then server_log="$work/moto/moto.log"; else server_log="$work/radosgw/log/client.rgw.a.log"; fi
}
# use_latency MS: the latency proxy in front of the server (none for 0); sets latency_ms, endpoint (through the
# proxy) and rclone's configuration for it (its crypt remotes are added again by crypt_remote).
use_latency() {
  stop_proxy
  latency_ms="$1"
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
  local name
  for name in "${crypt_remotes[@]}"; do add_crypt_remote "$name"; done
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
# A crypt remote over its own bucket (kept in rclone's configuration when the delay changes).
crypt_remotes=()
add_crypt_remote() {
  printf '\n[%s]\ntype = crypt\nremote = s3:%s/vault\npassword = %s\n' "$1" "$1" "$rclone_password" >> "$RCLONE_CONFIG"
}
crypt_remote() {
  make_bucket "$1"
  crypt_remotes+=("$1")
  add_crypt_remote "$1"
}

# Each measurement appends one line to $work/results:
#   SERVER LATENCY SIZE CASE SIDE SECONDS REQUESTS PEAK_MB CPU_SECONDS LOAD FILES_MOVED IN_FLIGHT_MOST IN_FLIGHT_LAST
record() { echo "$server $latency_ms $*" >> "$work/results"; }

# velmora SIZE CASE VAULT BUCKET EXPECT_UP EXPECT_DOWN: one pass, checked against the counts it must report.
# With SIDE=before (`before` SIZE CASE ...), the same pass by the build given with --compare-with.
velmora() {
  local size="$1" case="$2" vault="$3" bucket="$4" expect_up="$5" expect_down="$6" before line load
  local side="${SIDE:-velmora}" runner="$bench"
  [[ "$side" == before ]] && runner="$before_bench"
  load="$(load_average)"
  before="$(requests_so_far)"
  line="$(VELMORA_TEST_S3_ENDPOINT="$endpoint" BENCH_ACCESS_KEY="$access_key" BENCH_SECRET_KEY="$secret_key" \
    "$runner" "$vault" "$bucket" "$key")" || fail "$side $case on $server: the pass failed"
  local up down
  up="$(sed -n 's/.*uploaded=\([0-9]*\).*/\1/p' <<<"$line")"
  down="$(sed -n 's/.*downloaded=\([0-9]*\).*/\1/p' <<<"$line")"
  [[ "$up" == "$expect_up" && "$down" == "$expect_down" ]] ||
    fail "$side $case on $server: uploaded $up, downloaded $down; expected $expect_up and $expect_down"
  local most last
  most="$(sed -n 's/.*in_flight_most=\([0-9]*\).*/\1/p' <<<"$line")"
  last="$(sed -n 's/.*in_flight_last=\([0-9]*\).*/\1/p' <<<"$line")"
  [[ "$side" == velmora ]] && chosen="$most"
  record "$size" "$case" "$side" \
    "$(sed -n 's/.*seconds=\([0-9.]*\) cpu.*/\1/p' <<<"$line")" "$(($(requests_so_far) - before))" \
    "$(sed -n 's/.*peak_rss_mb=\([0-9.]*\).*/\1/p' <<<"$line")" "$(sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p' <<<"$line")" \
    "$load" "$((up + down))" "${most:--}" "${last:--}"
  echo "  $server ${latency_ms} ms $size $case: $side $(sed -n 's/.*seconds=\([0-9.]*\) cpu.*/\1/p' <<<"$line") s" \
    "(peak $(sed -n 's/.*peak_rss_mb=\([0-9.]*\).*/\1/p' <<<"$line") MB, at most ${most:-8} in flight), load $load" >&2
}
before() { SIDE=before velmora "$@"; }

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
    "$(python3 -c "print(round($peak / 1024, 1))")" - "$load" - - -
  echo "  $server ${latency_ms} ms $size $case: $side $(python3 -c "print(round($end - $start, 1))") s, load $load" >&2
}

# The keys of Velmora's content objects of the vault SOURCE (one per file: every file's content differs), as they
# stand in a URL.
content_keys() {
  python3 - "$1" <<'PY'
import hashlib, os, sys
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            print("content/sha256%3A" + hashlib.sha256(f.read()).hexdigest())
PY
}

# get_loop SIZE BUCKET KEYS_FILE N: the floor of a download at N requests in flight: one curl GETting the keys N at a
# time (its parallel mode, which keeps N keep-alive connections and takes the next key as soon as one is free),
# signed as the server asks, into /dev/null. Every answer must be 200. moto closes the connection after every
# answer, and without --parallel-immediate curl waits for each new connection to learn whether it could carry several
# requests at once, which behind the latency proxy sends the GETs one at a time.
get_loop() {
  local size="$1" bucket="$2" keys="$3" n="$4" before start end load
  load="$(load_average)"
  before="$(requests_so_far)"
  rm -rf "$work/get-loop" && mkdir -p "$work/get-loop"
  sed "s|.*|url = \"$endpoint/$bucket/&\"\noutput = \"/dev/null\"|" "$keys" > "$work/get-loop/urls.cfg"
  start=$(date +%s.%N)
  curl -sS --no-progress-meter --parallel --parallel-max "$n" --parallel-immediate \
    --aws-sigv4 "aws:amz:us-east-1:s3" \
    --user "$access_key:$secret_key" \
    -H "x-amz-content-sha256: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" \
    -w '%{http_code}\n' -K "$work/get-loop/urls.cfg" > "$work/get-loop/codes" 2>"$work/get-loop/errors" || true
  end=$(date +%s.%N)
  [[ "$(grep -c '^200$' "$work/get-loop/codes")" == "$(wc -l < "$keys")" ]] ||
    { head -5 "$work/get-loop/errors" >&2; fail "the GET loop at $n on $server did not get every object"; }
  record "$size" "first download" "get-$n" "$(python3 -c "print(round($end - $start, 3))")" \
    "$(($(requests_so_far) - before))" - - "$load" - - -
  echo "  $server ${latency_ms} ms $size first download: GET loop at $n $(python3 -c "print(round($end - $start, 1))") s, load $load" >&2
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

# same_tree A B: the two folders hold the same files byte for byte (Velmora's own .velmora folder left aside).
same_tree() { diff -rq --exclude=.velmora "$1" "$2" >/dev/null; }

# first_downloads SIZE TAG SOURCE: a new device's download of bucket velmora-TAG against rclone copy of rclone-TAG
# with 8 and 16 transfers, each into an empty folder and compared with SOURCE byte for byte, and the GET loop over
# the same objects at 8, 16 and the most Velmora had in flight.
first_downloads() {
  local notes="$1" tag="$2" source="$3" side n
  rm -rf "$work/down" "$work/rclone-down"
  mkdir -p "$work/down"
  velmora "$notes" "first download" "$work/down" "velmora-$tag" 0 "$(count_files "$source")"
  same_tree "$source" "$work/down" || fail "velmora's first download differs from the vault"
  local velmora_chose="$chosen"
  if [[ -n "$before_bench" ]]; then
    rm -rf "$work/down-before" && mkdir -p "$work/down-before"
    before "$notes" "first download" "$work/down-before" "velmora-$tag" 0 "$(count_files "$source")"
    same_tree "$source" "$work/down-before" || fail "the earlier build's first download differs from the vault"
  fi
  for side in rclone-8 rclone-16; do
    rm -rf "$work/rclone-down"
    rclone_run "$notes" "first download" "$side" copy --transfers "${side#rclone-}" "rclone-$tag:" "$work/rclone-down"
    same_tree "$source" "$work/rclone-down" || fail "$side copy differs from the vault"
  done
  content_keys "$source" > "$work/keys"
  for n in $(printf '%s\n' 8 16 "$velmora_chose" | sort -nu); do
    get_loop "$notes" "velmora-$tag" "$work/keys" "$n"
  done
}

# memory_series SIZE: every kind of pass of one vault, for its peak memory: the first upload (device A), a new
# device's download (B), then per run A with nothing changed, A after one note edited, and B bringing that edit.
memory_series() {
  local notes="$1" files=$(($1 + 3)) run side sides=(velmora)
  [[ -n "$before_bench" ]] && sides+=(before)
  for side in "${sides[@]}"; do
    rm -rf "$work/up-$side" "$work/down-$side"
    cp -a "$work/source-$notes" "$work/up-$side"
    mkdir -p "$work/down-$side"
    make_bucket "velmora-memory-$notes-$side"
  done
  for side in "${sides[@]}"; do
    SIDE="$side" velmora "$notes" "first upload" "$work/up-$side" "velmora-memory-$notes-$side" "$files" 0
  done
  for side in "${sides[@]}"; do
    SIDE="$side" velmora "$notes" "first download" "$work/down-$side" "velmora-memory-$notes-$side" 0 "$files"
  done
  for run in $(seq "$runs"); do
    echo "$server $notes notes: memory series, run $run of $runs (load $(load_average))" >&2
    for side in "${sides[@]}"; do
      SIDE="$side" velmora "$notes" "nothing changed" "$work/up-$side" "velmora-memory-$notes-$side" 0 0
      echo "edited in run $run" >> "$work/up-$side/notes/note-00000.md"
      SIDE="$side" velmora "$notes" "one note edited" "$work/up-$side" "velmora-memory-$notes-$side" 1 0
      SIDE="$side" velmora "$notes" "receiving the edit" "$work/down-$side" "velmora-memory-$notes-$side" 0 1
    done
  done
  for side in "${sides[@]}"; do
    same_tree "$work/up-$side" "$work/down-$side" || fail "the two devices of $side differ after the memory series"
  done
}

for notes in "${sizes[@]}"; do
  echo "generating $notes notes and 3 attachments" >&2
  generate "$work/source-$notes" "$notes"
done

for server_name in "${server_list[@]}"; do
  start_server "$server_name"
  crypt_remotes=()
  for latency in "${latency_list[@]}"; do
    use_latency "$latency"
    for notes in "${sizes[@]}"; do
      files=$((notes + 3))
      source="$work/source-$notes"
      if ((memory)); then
        memory_series "$notes"
        continue
      fi
      if ((downloads_only)); then
        tag="$notes-$latency"
        rm -rf "$work/up"
        cp -a "$source" "$work/up"
        make_bucket "velmora-$tag"
        velmora "$notes" "first upload" "$work/up" "velmora-$tag" "$files" 0
        crypt_remote "rclone-$tag"
        rclone sync --transfers 8 "$source" "rclone-$tag:" >"$work/rclone.log" 2>&1 ||
          { tail -5 "$work/rclone.log" >&2; fail "rclone sync on $server exited with an error"; }
        for run in $(seq "$runs"); do
          echo "$server ${latency} ms $notes notes: first download, run $run of $runs (load $(load_average))" >&2
          first_downloads "$notes" "$tag" "$source"
        done
        continue
      fi
      for run in $(seq "$runs"); do
        echo "$server ${latency} ms $notes notes: first upload and download, run $run of $runs (load $(load_average))" >&2
        tag="$notes-$latency-$run"
        rm -rf "$work/up"
        cp -a "$source" "$work/up"
        make_bucket "velmora-$tag"
        velmora "$notes" "first upload" "$work/up" "velmora-$tag" "$files" 0
        crypt_remote "rclone-$tag"
        rclone_run "$notes" "first upload" rclone sync "$source" "rclone-$tag:"
        [[ "$(rclone lsf -R --files-only "rclone-$tag:" | wc -l)" == "$files" ]] || fail "rclone sync left files out"
        crypt_remote "rclone8-$tag"
        rclone_run "$notes" "first upload" rclone-8 sync --transfers 8 "$source" "rclone8-$tag:"
        [[ "$(rclone lsf -R --files-only "rclone8-$tag:" | wc -l)" == "$files" ]] || fail "rclone sync --transfers 8 left files out"
        first_downloads "$notes" "$tag" "$source"
      done

      # The steady state: the last run's vault and bucket, and rclone bisync on a copy of the vault.
      rm -rf "$work/bisync-vault" "$work/bisync"
      cp -a "$source" "$work/bisync-vault"
      if ((bisync)); then
        rclone bisync "$work/bisync-vault" "rclone-$tag:" --resync --workdir "$work/bisync" >/dev/null 2>&1 ||
          fail "rclone bisync --resync failed"
      fi
      for run in $(seq "$runs"); do
        echo "$server ${latency} ms $notes notes: nothing changed and one note edited, run $run of $runs (load $(load_average))" >&2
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
  done
  stop_server
done

python3 - "$work/results" "$runs" "$(nproc)" "$memory" <<'PY'
import collections, statistics, sys
results, runs, cores, memory = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
rows = collections.OrderedDict()
for line in open(results):
    server, latency, size, *middle, side, seconds, requests, peak, cpu, load, moved, most, last = line.split()
    case = " ".join(middle)
    rows.setdefault((server, int(latency), int(size), case), {}).setdefault(side, []).append(dict(
        seconds=float(seconds), requests=int(requests), peak=None if peak == "-" else float(peak),
        cpu=None if cpu == "-" else float(cpu), load=float(load), moved=None if moved == "-" else int(moved),
        most=None if most == "-" else int(most), last=None if last == "-" else int(last)))
bound = 64 + 3 * 5
failed = []
def spread(values):
    return "%.2f / %.2f" % (min(values), statistics.median(values))
def loads(sides):
    values = [x["load"] for side in sides.values() for x in side]
    return "%.0f-%.0f" % (min(values), max(values))

if memory:
    print("memory series: moto directly, peak resident memory of each pass (MiB) over %s runs" % runs)
    print("%-8s %-20s %-24s %10s %-24s %10s %10s" % ("notes", "pass", "peaks", "max", "peaks before", "max", "load"))
    for (server, latency, size, case), sides in rows.items():
        peaks = [x["peak"] for x in sides["velmora"]]
        earlier = [x["peak"] for x in sides.get("before", [])]
        print("%-8d %-20s %-24s %10.1f %-24s %10s %10s" % (
            size, case, ", ".join("%.1f" % p for p in peaks), max(peaks),
            ", ".join("%.1f" % p for p in earlier) or "-", "%.1f" % max(earlier) if earlier else "-", loads(sides)))
        if max(peaks) > bound:
            failed.append("%d %s: peak %.1f MiB over %d MiB" % (size, case, max(peaks), bound))
    print("peak memory bound: 64 MiB + 3 x 5 MB = %d MiB" % bound)
    for line in failed:
        print("target missed: " + line)
    if not failed:
        print("every target met")
    sys.exit(0)

targets = {"first upload": 1.0, "first download": 1.0, "nothing changed": 0.05, "one note edited": 0.05}
# Against rclone with 8 transfers. A first download's is checked on radosgw only: moto, one Python process, answers
# every client's GETs at the same pace whatever their number in flight.
targets_8 = {"first upload": 0.6, "first download": 0.6}
target_floor = 1.1  # a first download against the GET loop at the number Velmora chose
target_per_file = 1.05  # requests per file of a first upload
print("servers on loopback, each request delayed by the latency given (0: directly); %s interleaved runs; times in"
      " seconds as min / median" % runs)
print("%-8s %4s %-7s %-16s %17s %17s %6s %17s %6s %15s %8s %8s %6s %10s %7s %8s" % (
    "server", "ms", "notes", "pass", "velmora", "rclone", "ratio", "rclone x8", "ratio", "requests v / r",
    "per file", "peak v", "peak r", "cpu/1k v", "flight", "load"))
downloads = []
for (server, latency, size, case), sides in rows.items():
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
    flight = "%d/%d" % (max(x["most"] for x in v), statistics.median(x["last"] for x in v))
    print("%-8s %4d %-7d %-16s %17s %17s %6s %17s %6s %7d / %-7s %8s %6.1f MB %6s %8.3f s %7s %8s" % (
        server, latency, size, case, spread(vt), spread([x["seconds"] for x in r]) if r else "-" if case == "first download" else "not run",
        "%.3f" % ratio if ratio is not None else "-", spread([x["seconds"] for x in r8]) if r8 else "-",
        "%.3f" % ratio8 if ratio8 is not None else "-", requests_v,
        "%d" % statistics.median(x["requests"] for x in r) if r else "-",
        "%.3f" % per_file if per_file is not None else "-", peak,
        "%.0f MB" % max(x["peak"] for x in r) if r else "-", cpu, flight, loads(sides)))
    if case == "first download":
        downloads.append((server, latency, size, sides))
    if ratio is not None and ratio > targets[case]:
        failed.append("%s %d ms %d %s: ratio %.3f over %g" % (server, latency, size, case, ratio, targets[case]))
    if ratio8 is not None and ratio8 > targets_8[case] and (case != "first download" or server == "radosgw"):
        failed.append("%s %d ms %d %s: ratio to rclone x8 %.3f over %g" % (server, latency, size, case, ratio8, targets_8[case]))
    if case == "first upload" and per_file is not None and per_file > target_per_file:
        failed.append("%s %d ms %d %s: %.3f requests per file over %g" % (server, latency, size, case, per_file, target_per_file))
    if peak > bound:
        failed.append("%s %d ms %d %s: peak %.1f MB over %d MB" % (server, latency, size, case, peak, bound))
if downloads:
    print("\nfirst download against its peers (seconds as min / median; ratio: Velmora's median to theirs; \"flight\":"
          " the most requests Velmora had in flight / the number it ended with)")
    print("%-8s %4s %-7s %-8s %17s %s" % ("server", "ms", "notes", "flight", "velmora", "peers"))
    for server, latency, size, sides in downloads:
        v = sides["velmora"]
        vm = statistics.median(x["seconds"] for x in v)
        chosen = max(x["most"] for x in v)
        peers = []
        for side in sorted((s for s in sides if s != "velmora"), key=lambda s: (s.split("-")[0], int(s.split("-")[1]) if "-" in s else 4)):
            median = statistics.median(x["seconds"] for x in sides[side])
            peers.append("%s %s (%.2f)" % (side, spread([x["seconds"] for x in sides[side]]), vm / median))
        print("%-8s %4d %-7d %-8s %17s %s" % (server, latency, size, "%d/%d" % (chosen, statistics.median(x["last"] for x in v)),
                                             spread([x["seconds"] for x in v]), "; ".join(peers)))
        # The loop run nearest to the number Velmora chose (of two as near, the one with more in flight).
        loops = sorted((int(s[4:]) for s in sides if s.startswith("get-")), key=lambda n: (abs(n - chosen), -n))
        if loops:
            ratio = vm / statistics.median(x["seconds"] for x in sides["get-%d" % loops[0]])
            print("%-8s %4d %-7d first download: %.3f of the GET loop at %d" % (server, latency, size, ratio, loops[0]))
            if ratio > target_floor:
                failed.append("%s %d ms %d first download: %.3f of the GET loop at %d, over %g" % (
                    server, latency, size, ratio, loops[0], target_floor))
print("\ntargets: ratios to rclone <= 1 (first upload) and <= 0.05 (steady state); against rclone with 8 transfers"
      " first upload <= %g and first download <= %g (radosgw); a first download <= %g of the GET loop at the most"
      " requests Velmora had in flight; first upload <= %g requests per file; ratios compare medians; load is the"
      " 1-minute load average at the start of each run (%s cores)" % (
          targets_8["first upload"], targets_8["first download"], target_floor, target_per_file, cores))
print("peak memory bound: 64 MiB + 3 x 5 MB = %d MiB" % bound)
for line in failed:
    print("target missed: " + line)
if not failed:
    print("every target met")
PY

if ((memory)); then exit 0; fi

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
