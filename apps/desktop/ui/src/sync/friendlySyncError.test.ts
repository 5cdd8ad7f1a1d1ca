import { describe, expect, it } from "vitest";
import {
  BUCKET_NOT_FOUND_MESSAGE,
  EMPTY_BUCKET_MESSAGE,
  OTHER_VAULT_MESSAGE,
  describeSyncError,
  friendlySyncError,
  locksSync,
  meansNotConfigured,
} from "./friendlySyncError";

const GUARD = (files: number) =>
  `Remote bucket has no manifest shards but local sync state records ${files} files. This would delete all local vault files. ` +
  "If you are setting up a new bucket, reconfigure sync in Settings to reset sync state.";

// The host's texts of what stands where the pass's lock goes (the path stands after each).
const LOCK_TEXTS = {
  folderLink:
    "the vault's .velmora folder is a symbolic link, which sync never writes through: remove the link and put the folder it leads to in its place (path: /home/u/vault/.velmora)",
  folderFile: "a file stands where the vault's .velmora folder goes: move the file away and sync again (path: /home/u/vault/.velmora)",
  lockLink:
    "the sync lock file is a symbolic link, which sync never writes through: remove the link and sync again (path: /home/u/vault/.velmora/sync-pass.lock)",
  lockFolder: "a folder stands where the sync lock file goes: remove that folder and sync again (path: /home/u/vault/.velmora/sync-pass.lock)",
};

describe("friendlySyncError", () => {
  it.each([
    ["Sync not configured. Add R2 credentials in Settings → Sync.", "Sync not set up · open Settings"],
    ["Sync not configured.", "Sync not set up · open Settings"],
    ["store: HTTP 403: GET /manifests/m3", "Wrong credentials · check Settings"],
    ["store: HTTP 401: LIST", "Wrong credentials · check Settings"],
    ["Forbidden", "Wrong credentials · check Settings"],
    // The store client's refused listing of a bucket that does not exist, a read of its shards and a write into it
    // (a missing object is "not found: <key>", never an HTTP 404 text).
    ["store: HTTP 404: LIST", BUCKET_NOT_FOUND_MESSAGE],
    ["store: HTTP 404: GET /manifests/m0", BUCKET_NOT_FOUND_MESSAGE],
    ["store: HTTP 404: PUT-CAS /manifests/m0", BUCKET_NOT_FOUND_MESSAGE],
    ["bucket not found", "Bucket not found · check Settings"],
    ["The bucket answered 404", "Bucket not found · check Settings"],
    // "bucket" without "not found" or "404" falls through to the later rules.
    ["invalid bucket name \"a\" (timeout)", "Sync timed out · will retry"],
    ["store: invalid bucket name \"x\"", "Sync error · click to retry"],
    // The transport's own failure texts.
    ["store: Could not resolve host: acct.r2.cloudflarestorage.com", "No internet connection"],
    ["store: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server", "No internet connection"],
    ["store: Recv failure: Connection reset by peer", "No internet connection"],
    ["store: Empty reply from server", "No internet connection"],
    // A shard write whose connection closed before the answer, which the store client does not send again.
    ["store: connection closed before the store answered; not sent again", "No internet connection"],
    ["network unreachable", "No internet connection"],
    ["dns lookup failed", "No internet connection"],
    ["concurrent modification — sync retried automatically", "Sync conflict resolved automatically"],
    // Objects the key in memory cannot open belong to another vault; only unlocking meets a wrong passphrase.
    ["crypto: decryption failed — data corrupted or wrong key", OTHER_VAULT_MESSAGE],
    ["crypto: decryption failed — wrong passphrase?", "Wrong passphrase"],
    ["store: Operation timed out after 30000 milliseconds with 0 bytes received", "Sync timed out · will retry"],
    // A server that stops answering mid-transfer.
    ["store: Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds", "Sync timed out · will retry"],
    // The guard against an emptied bucket, whatever number of files its text names.
    [`manifest: ${GUARD(1403)}`, EMPTY_BUCKET_MESSAGE],
    ["request timeout", "Sync timed out · will retry"],
    // A server that drips its answer past the request's deadline.
    ["store: the request timed out after 121 seconds", "Sync timed out · will retry"],
    // Something standing where the pass's lock goes (a link, a folder, a file).
    [`io: ${LOCK_TEXTS.folderLink}`, "Sync is blocked in .velmora · click for details"],
    [`io: ${LOCK_TEXTS.lockLink}`, "Sync is blocked in .velmora · click for details"],
    [`io: ${LOCK_TEXTS.lockFolder}`, "Sync is blocked in .velmora · click for details"],
    [`io: ${LOCK_TEXTS.folderFile}`, "Sync is blocked in .velmora · click for details"],
    ["io: Permission denied", "Sync error · click to retry"],
    ["", "Sync error · click to retry"],
  ])("%j gives %j", (error, message) => {
    expect(friendlySyncError(error)).toBe(message);
  });
});

describe("what an error tells the user to do", () => {
  const RESET = "To upload this vault to the bucket again, use Reset cloud sync in Settings → Sync.";
  it.each<[string, string | null]>([
    // What to do first: the guard's own advice, then how to put the vault back into the emptied bucket; why sync
    // waits for it last.
    [
      `manifest: ${GUARD(12)}`,
      `If you are setting up a new bucket, reconfigure sync in Settings to reset sync state. ${RESET} Until then sync stays paused: a pass now would delete all local vault files.`,
    ],
    [
      "store: HTTP 404: LIST",
      "The bucket named in Settings → Sync does not exist for this account. Check the bucket name and the Account ID (Settings → Sync → Reconfigure), and that the API token has access to this bucket.",
    ],
    [
      "store: HTTP 403: GET /manifests/m0",
      "The bucket refused this device's signed requests. Check the Access Key ID and Secret Access Key (Settings → Sync → Reconfigure), and that this computer's clock is right.",
    ],
    [
      "crypto: decryption failed — data corrupted or wrong key",
      "This bucket holds another vault — pair with that device or choose another bucket (Settings → Sync → Reconfigure). Your notes on this device are untouched.",
    ],
    ["crypto: decryption failed — wrong passphrase?", "Unlock again with this vault's passphrase."],
    ["Sync not configured. Add R2 credentials in Settings → Sync.", "Add the bucket settings in Settings → Sync."],
    // Errors that pass by themselves need nothing of the user.
    ["store: Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds", null],
    ["store: Could not resolve host: acct.r2.cloudflarestorage.com", null],
    ["concurrent modification — sync retried automatically", null],
    ["io: Permission denied", null],
    // What stands where the lock goes: what to remove, and where.
    [`io: ${LOCK_TEXTS.folderLink}`, "Remove the link and put the folder it leads to in its place (/home/u/vault/.velmora)."],
    [`io: ${LOCK_TEXTS.lockLink}`, "Remove the link and sync again (/home/u/vault/.velmora/sync-pass.lock)."],
    [`io: ${LOCK_TEXTS.lockFolder}`, "Remove that folder and sync again (/home/u/vault/.velmora/sync-pass.lock)."],
  ])("%j: %j", (error, instruction) => {
    expect(describeSyncError(error).instruction).toBe(instruction);
  });
});

describe("what an error does besides its message", () => {
  it.each([
    // No passphrase opens another vault's objects: asking for it again would send the user in circles.
    ["crypto: decryption failed — data corrupted or wrong key", false, false],
    ["Crypto: DECRYPTION failed", false, false],
    ["crypto: decryption failed — wrong passphrase?", true, false],
    ["CRYPTO: Decryption failed — Wrong Passphrase?", true, false],
    ["Sync not configured. Add R2 credentials in Settings → Sync.", false, true],
    ["sync NOT configured", false, false],
    ["store: HTTP 404: LIST", false, false],
  ])("%j locks: %s, opens Settings: %s", (error, locks, settings) => {
    expect(locksSync(error)).toBe(locks);
    expect(meansNotConfigured(error)).toBe(settings);
  });
});
