// Plain words for the errors that background sync reports, and what the user can do about them. The host's texts
// are the sync side's own ("store: HTTP 404: LIST", "crypto: decryption failed — …", a transport failure's text,
// …); the first rule whose test holds names the message. Tests are plain substring tests on the lower-cased text,
// object keys and paths included.

export interface FriendlyErrorContext {
  /**
   * This device's key was made by the new-bucket setup and has not been replaced since: a bucket whose objects
   * it cannot open belongs to another device's key, and pairing with that device is the way in.
   */
  freshKey?: boolean;
}

/** An error as the interface shows it: a short message, and what to do when retrying alone cannot help. */
export interface SyncErrorHelp {
  message: string;
  instruction: string | null;
}

export const OTHER_KEY_MESSAGE = "Bucket belongs to another key · pair with that device instead";
export const EMPTY_BUCKET_MESSAGE = "Bucket is empty · sync paused to keep your notes";

// The sync pass's guard against an emptied bucket: its text ends with its own instruction.
const EMPTY_BUCKET_GUARD = "remote bucket has no manifest shards but local sync state records";
const GUARD_INSTRUCTION_START = "This would delete";
const RESET_HINT = "To upload this vault to the bucket again, use Reset cloud sync in Settings → Sync.";

const OTHER_KEY_INSTRUCTION =
  "This bucket holds another device's vault: pair with that device instead (Settings → Sync → Reconfigure → Pair with existing device).";
const WRONG_KEY_INSTRUCTION =
  "The key this device holds cannot open the bucket's data. Unlock again with the vault's passphrase; if the bucket was set up from another device, pair with that device (Settings → Sync → Reconfigure).";

interface Rule {
  phrases: readonly string[];
  when?: (text: string) => boolean;
  message: string;
  instruction?: string | ((raw: string) => string);
}

const RULES: readonly Rule[] = [
  {
    phrases: [EMPTY_BUCKET_GUARD],
    message: EMPTY_BUCKET_MESSAGE,
    instruction: (raw) => {
      const at = raw.indexOf(GUARD_INSTRUCTION_START);
      return at < 0 ? RESET_HINT : `${raw.slice(at).trim()} ${RESET_HINT}`;
    },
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
    // A refused request of this store client reads "HTTP 404: LIST" (or "HTTP 404: PUT /key"): the bucket is gone.
    phrases: ["http 404:", "nosuchbucket"],
    when: (text) => text.includes("bucket") && (text.includes("not found") || text.includes("404")),
    message: "Bucket not found · check Settings",
    instruction: "The bucket named in Settings → Sync does not exist. Create it again, or reconfigure sync with the right bucket name.",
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
  { phrases: ["wrong passphrase", "decrypt"], message: "Wrong passphrase", instruction: WRONG_KEY_INSTRUCTION },
  // "Operation timed out after 30000 milliseconds …" and, from a server that stops answering mid-transfer,
  // "Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds" are the transport's forms.
  { phrases: ["timeout", "timed out", "too slow"], message: "Sync timed out · will retry" },
];

const FALLBACK = "Sync error · click to retry";

export function describeSyncError(error: string, context: FriendlyErrorContext = {}): SyncErrorHelp {
  const text = error.toLowerCase();
  for (const rule of RULES) {
    if (!rule.phrases.some((phrase) => text.includes(phrase)) && !rule.when?.(text)) continue;
    if (rule.message === "Wrong passphrase" && context.freshKey && isObjectDecryptionFailure(text)) {
      return { message: OTHER_KEY_MESSAGE, instruction: OTHER_KEY_INSTRUCTION };
    }
    const instruction = typeof rule.instruction === "function" ? rule.instruction(error) : (rule.instruction ?? null);
    return { message: rule.message, instruction };
  }
  return { message: FALLBACK, instruction: null };
}

export function friendlySyncError(error: string, context: FriendlyErrorContext = {}): string {
  return describeSyncError(error, context).message;
}

/** A stored object that the key in memory cannot open (not a passphrase that cannot open the key file). */
function isObjectDecryptionFailure(lowerCased: string): boolean {
  return lowerCased.includes("decrypt") && !lowerCased.includes("wrong passphrase");
}

/** Whether an error text means the key in memory is of no use: the interface then treats sync as locked. */
export function locksSync(error: string): boolean {
  const text = error.toLowerCase();
  return text.includes("wrong passphrase") || text.includes("decrypt");
}

/** Whether an error text means the vault has no bucket settings (exact case, as the host writes it). */
export function meansNotConfigured(error: string): boolean {
  return error.includes("not configured") || error.includes("Sync not configured");
}
