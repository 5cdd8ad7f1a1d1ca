// Plain words for the errors that background sync reports. The host's texts are the sync side's own ("store: HTTP
// 404: LIST", "crypto: decryption failed — …", a transport failure's text, …); the first rule whose test holds
// names the message. Tests are plain substring tests on the lower-cased text, object keys and paths included.

export interface FriendlyErrorContext {
  /**
   * This device's key was made by the new-bucket setup and has not been replaced since: a bucket whose objects
   * it cannot open belongs to another device's key, and pairing with that device is the way in.
   */
  freshKey?: boolean;
}

export const OTHER_KEY_MESSAGE = "Bucket belongs to another key · pair with that device instead";

const RULES: ReadonlyArray<{ phrases: readonly string[]; when?: (text: string) => boolean; message: string }> = [
  { phrases: ["not configured", "sync not configured"], message: "Sync not set up · open Settings" },
  { phrases: ["invalid credentials", "forbidden", "401", "403"], message: "Wrong credentials · check Settings" },
  {
    // A refused request of this store client reads "HTTP 404: LIST" (or "HTTP 404: PUT /key"): the bucket is gone.
    phrases: ["http 404:", "nosuchbucket"],
    when: (text) => text.includes("bucket") && (text.includes("not found") || text.includes("404")),
    message: "Bucket not found · check Settings",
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
  { phrases: ["wrong passphrase", "decrypt"], message: "Wrong passphrase" },
  // "Operation timed out after 30000 milliseconds …" is the transport's form.
  { phrases: ["timeout", "timed out"], message: "Sync timed out · will retry" },
];

const FALLBACK = "Sync error · click to retry";

export function friendlySyncError(error: string, context: FriendlyErrorContext = {}): string {
  const text = error.toLowerCase();
  for (const rule of RULES) {
    if (!rule.phrases.some((phrase) => text.includes(phrase)) && !rule.when?.(text)) continue;
    if (rule.message === "Wrong passphrase" && context.freshKey && isObjectDecryptionFailure(text)) return OTHER_KEY_MESSAGE;
    return rule.message;
  }
  return FALLBACK;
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
