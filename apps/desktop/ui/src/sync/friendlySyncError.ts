// Plain words for the errors that background sync reports, and what the user can do about them. The host's texts
// are the sync side's own ("store: HTTP 404: LIST", "crypto: decryption failed — …", a transport failure's text,
// …); the first rule whose test holds names the message. Tests are plain substring tests on the lower-cased text,
// object keys and paths included.

/** An error as the interface shows it: a short message, and what to do when retrying alone cannot help. */
export interface SyncErrorHelp {
  message: string;
  instruction: string | null;
}

export const OTHER_VAULT_MESSAGE = "Bucket holds another vault · pair or choose another bucket";
export const EMPTY_BUCKET_MESSAGE = "Bucket is empty · sync paused to keep your notes";
export const BUCKET_NOT_FOUND_MESSAGE = "Bucket not found · check Settings";

// The sync pass's guard against an emptied bucket: its text says what a pass would do ("This would delete all local
// vault files."), then what to do about it.
const EMPTY_BUCKET_GUARD = "remote bucket has no manifest shards but local sync state records";
const GUARD_WARNING_START = "This would delete";
const RESET_HINT = "To upload this vault to the bucket again, use Reset cloud sync in Settings → Sync.";
const GUARD_PAUSE = "Until then sync stays paused: a pass now would delete all local vault files.";

/** The guard's help: what to do first (its own advice, then a reset), why sync waits for it last. */
function emptyBucketInstruction(raw: string): string {
  const at = raw.indexOf(GUARD_WARNING_START);
  if (at < 0) return RESET_HINT;
  const end = raw.indexOf(".", at);
  const advice = end < 0 ? "" : raw.slice(end + 1).trim();
  return [advice, RESET_HINT, GUARD_PAUSE].filter((part) => part !== "").join(" ");
}

// The key in memory always opened this vault's key file (a wrong passphrase never unlocks), so stored objects that
// it cannot open were sealed under another vault's key: retyping the passphrase cannot help.
const OTHER_VAULT_INSTRUCTION =
  "This bucket holds another vault — pair with that device or choose another bucket (Settings → Sync → Reconfigure). Your notes on this device are untouched.";
const BUCKET_NOT_FOUND_INSTRUCTION =
  "The bucket named in Settings → Sync does not exist for this account. Check the bucket name and the Account ID (Settings → Sync → Reconfigure), and that the API token has access to this bucket.";

interface Rule {
  phrases: readonly string[];
  when?: (text: string) => boolean;
  message: string;
  instruction?: string | ((raw: string) => string);
}

// The sync lock's own texts when something stands where it goes: "io: <what is wrong>: <what to do> (path: …)".
const LOCK_BLOCKED_PHRASES = ["which sync never writes through", "where the sync lock file goes", "where the vault's .velmora folder goes"];

/** What to do, as the host's text says it: the part after its first ": ", before " (path: …)". */
function lockInstruction(raw: string): string {
  const text = raw.replace(/^io: /, "").replace(/ \(path: [\s\S]*\)$/, "");
  const advice = text.slice(text.indexOf(": ") + 2);
  const where = raw.match(/\(path: ([\s\S]*)\)$/)?.[1];
  return `${advice.charAt(0).toUpperCase()}${advice.slice(1)}${where ? ` (${where})` : ""}.`;
}

const RULES: readonly Rule[] = [
  { phrases: LOCK_BLOCKED_PHRASES, message: "Sync is blocked in .velmora · click for details", instruction: lockInstruction },
  {
    phrases: [EMPTY_BUCKET_GUARD],
    message: EMPTY_BUCKET_MESSAGE,
    instruction: emptyBucketInstruction,
  },
  { phrases: ["not configured", "sync not configured"], message: "Sync not set up · open Settings", instruction: "Add the bucket settings in Settings → Sync." },
  {
    // A refused signature, a wrong or revoked key, a clock far off: the bucket answers 401 or 403.
    phrases: ["invalid credentials", "forbidden", "401", "403"],
    message: "Wrong credentials · check Settings",
    instruction:
      "The bucket refused this device's signed requests. Check the Access Key ID and Secret Access Key (Settings → Sync → Reconfigure), and that this computer's clock is right.",
  },
  {
    // The store answers 404 to a request of this client only when the bucket itself is missing: a missing object
    // is "not found: <key>" instead ("store: HTTP 404: LIST", "store: HTTP 404: GET /manifests/m0").
    phrases: ["http 404:", "nosuchbucket"],
    when: (text) => text.includes("bucket") && (text.includes("not found") || text.includes("404")),
    message: BUCKET_NOT_FOUND_MESSAGE,
    instruction: BUCKET_NOT_FOUND_INSTRUCTION,
  },
  {
    // The transport's own texts: "Could not resolve host: …", "Failed to connect to … port …: Couldn't connect to
    // server", "Recv failure: …", "Empty reply from server".
    phrases: [
      "network",
      "connection",
      "dns",
      "connect error",
      "could not resolve",
      "couldn't resolve",
      "failed to connect",
      "couldn't connect",
      "recv failure",
      "send failure",
      "empty reply from server",
    ],
    message: "No internet connection",
  },
  { phrases: ["concurrent modification"], message: "Sync conflict resolved automatically" },
  // Only unlocking answers a wrong passphrase ("crypto: decryption failed — wrong passphrase?"); a pass, a clean-up
  // or a reset that cannot open the bucket's objects ("… data corrupted or wrong key") met another vault's.
  { phrases: ["wrong passphrase"], message: "Wrong passphrase", instruction: "Unlock again with this vault's passphrase." },
  { phrases: ["decrypt"], message: OTHER_VAULT_MESSAGE, instruction: OTHER_VAULT_INSTRUCTION },
  // "Operation timed out after 30000 milliseconds …" and, from a server that stops answering mid-transfer,
  // "Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds" are the transport's forms.
  { phrases: ["timeout", "timed out", "too slow"], message: "Sync timed out · will retry" },
];

const FALLBACK = "Sync error · click to retry";

export function describeSyncError(error: string): SyncErrorHelp {
  const text = error.toLowerCase();
  for (const rule of RULES) {
    if (!rule.phrases.some((phrase) => text.includes(phrase)) && !rule.when?.(text)) continue;
    const instruction = typeof rule.instruction === "function" ? rule.instruction(error) : (rule.instruction ?? null);
    return { message: rule.message, instruction };
  }
  return { message: FALLBACK, instruction: null };
}

export function friendlySyncError(error: string): string {
  return describeSyncError(error).message;
}

/**
 * Whether an error text means the key in memory is of no use, so that the interface treats sync as locked and asks
 * for the passphrase: only a passphrase that did not open the key file. Objects the key cannot open belong to another
 * vault, which no passphrase opens.
 */
export function locksSync(error: string): boolean {
  return error.toLowerCase().includes("wrong passphrase");
}

/** Whether an error text means the vault has no bucket settings (exact case, as the host writes it). */
export function meansNotConfigured(error: string): boolean {
  return error.includes("not configured") || error.includes("Sync not configured");
}
