// The sync setup forms: the new-bucket wizard's fields, their checks and small conversions. A check answers the
// message to show, or null.

/** What the new-bucket wizard asks for, secret key and passphrases included; it lives only in the wizard's state. */
export interface WizardForm {
  bucket: string;
  accountId: string;
  accessKeyId: string;
  secretKey: string;
  passphrase: string;
  confirmPassphrase: string;
}

export const EMPTY_WIZARD_FORM: WizardForm = { bucket: "", accountId: "", accessKeyId: "", secretKey: "", passphrase: "", confirmPassphrase: "" };

export function validateBucketStep(bucket: string, accountId: string): string | null {
  if (bucket.trim() === "") return "Bucket name is required";
  if (accountId.trim() === "") return "Account ID is required";
  return null;
}

export function validatePairingCode(address: string, token: string): string | null {
  if (address.trim() === "") return "Device address is required";
  if (token.trim() === "") return "Pairing token is required";
  if (token.length !== 6) return "Token must be 6 characters";
  return null;
}

/** The two entries compared as typed: a trailing blank makes them differ. */
export function validatePassphrase(passphrase: string, confirm: string): string | null {
  return passphrase === confirm ? null : "Passphrases don't match";
}

export const ADDRESS_FORMAT_MESSAGE = "Address must be IP:PORT (e.g. 192.168.1.5:52341)";
export const INVALID_ADDRESS_MESSAGE = "Error: Invalid address format";

/**
 * The host and port of an "IP:PORT" address: the first two pieces between colons, the port read from the leading
 * digits of the second. Null when the host is empty or the port is not a number. A port above 65535 is passed on:
 * the host's argument check refuses it with its own text.
 */
export function splitAddress(address: string): { host: string; port: number } | null {
  const [host = "", portText = ""] = address.split(":");
  const port = parseInt(portText, 10);
  if (host === "" || Number.isNaN(port)) return null;
  return { host, port };
}

/** Pairing codes are kept and sent in upper case. */
export const normaliseToken = (typed: string) => typed.toUpperCase();

/** "10:00", "0:59": whole minutes, then the seconds as two digits. */
export function formatCountdown(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

/** "Done — 3 blobs removed, 1.5 MB freed". */
export function cleanupDoneText(result: { blobs_removed: number; bytes_freed: number }): string {
  return `Done — ${result.blobs_removed} blobs removed, ${(result.bytes_freed / 1024 / 1024).toFixed(1)} MB freed`;
}

export function resetDoneText(result: { objects_removed: number; uploaded: number }): string {
  return `Done — ${result.objects_removed} objects removed, ${result.uploaded} files re-uploaded. Re-pair mobile now.`;
}

/** The reset runs only after the user typed exactly this (case-sensitive, no trimming). */
export const RESET_CONFIRMATION = "RESET";
