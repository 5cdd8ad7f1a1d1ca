#!/usr/bin/env bash
# Sync benchmark: Velmora's sync pass side by side with rclone (crypt over s3) on the same generated vault and the
# same loopback moto server. Prints the times of a first upload, a pass with nothing changed and a pass after one
# edited note, their ratios to rclone's, and Velmora's peak memory per pass.
#   scripts/bench-sync.sh [NOTES]     (default 10000 notes of 1-4 KB plus three attachments of 1-5 MB)
# Needs the build in build/ (cmake --build build) and the packages of scripts/install-deps.sh (rclone, moto).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
notes="${1:-10000}"
bench="$root/build/vault-sync/tests/sync_pass_bench"
[[ -x "$bench" ]] || { echo "build first: $bench is missing" >&2; exit 1; }
command -v rclone >/dev/null || { echo "rclone is missing: run scripts/install-deps.sh" >&2; exit 1; }

work="$(mktemp -d /tmp/velmora-bench-XXXXXX)"
cleanup() { bash "$root/vault-sync/tests/support/moto_server.sh" stop "$work/moto" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

bash "$root/vault-sync/tests/support/moto_server.sh" start "$work/moto"
endpoint="$(sed -n 's/^endpoint=//p' "$work/moto/server.conf")"
for bucket in velmora-bench rclone-bench; do curl -sf -X PUT "$endpoint/$bucket" >/dev/null; done

echo "generating $notes notes and 3 attachments" >&2
python3 - "$work/vault" "$notes" <<'PY'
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
cp -a "$work/vault" "$work/rclone-vault"
key="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')"

velmora_pass() { VELMORA_TEST_S3_ENDPOINT="$endpoint" "$bench" "$work/vault" velmora-bench "$key"; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
seconds_of() {
  local start end
  start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
  python3 -c "print(round($end - $start, 3))"
}

v_first="$(velmora_pass)"
v_quiet="$(velmora_pass)"
echo "edited" >> "$work/vault/notes/note-00000.md"
v_edit="$(velmora_pass)"

# rclone: an s3 remote on the same server and a crypt remote around it.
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

[crypt]
type = crypt
remote = s3:rclone-bench/vault
password = $(rclone obscure velmora-bench-pass)
CONF
r_first="$(seconds_of rclone sync "$work/rclone-vault" crypt: --transfers 1 --checkers 1)"
rclone bisync "$work/rclone-vault" crypt: --resync --workdir "$work/bisync" >/dev/null 2>&1
r_quiet="$(seconds_of rclone bisync "$work/rclone-vault" crypt: --workdir "$work/bisync")"
echo "edited" >> "$work/rclone-vault/notes/note-00000.md"
r_edit="$(seconds_of rclone bisync "$work/rclone-vault" crypt: --workdir "$work/bisync")"

report() {
  local name="$1" line="$2" rclone_seconds="$3" target="$4"
  local seconds peak
  seconds="$(echo "$line" | field seconds)"
  peak="$(echo "$line" | field peak_rss_mb)"
  printf '%-22s velmora %8.2f s  rclone %8.2f s  ratio %6.3f (target <= %s)  peak %6.1f MB\n' \
    "$name" "$seconds" "$rclone_seconds" "$(python3 -c "print($seconds / $rclone_seconds)")" "$target" "$peak"
}
echo "vault: $notes notes of 1-4 KB and attachments of 1, 3 and 5 MB; server: moto on loopback"
report "first upload" "$v_first" "$r_first" 1.5
report "nothing changed" "$v_quiet" "$r_quiet" 0.05
report "one note edited" "$v_edit" "$r_edit" 0.1
echo "peak memory target: 64 MB + 3 x 5 MB = 79 MB"
