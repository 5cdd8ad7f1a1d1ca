// The host's 21 named commands, each with the argument object it takes and the result it answers. This map is the
// one source of the bridge's types: `invokeHost` and every wrapper in hostBridge.ts are checked against it, and the
// Vitest fake host implements it.
//
// Top-level argument keys are camelCase; keys inside records and in results are snake_case, exactly as the host
// serialises them. `args: undefined` means the call carries no argument object.

export interface VaultSize {
  bytes: number;
  files: number;
}

export interface ConflictRecord {
  original: string;
  copy: string;
}

/** A path where a pass could not bring the bucket's version, with the host's text of why (it names the path). */
export interface HeldPathRecord {
  path: string;
  error: string;
}

export interface SyncResult {
  uploaded: number;
  downloaded: number;
  conflicts: ConflictRecord[];
  deleted_local: number;
  deleted_remote: number;
  /** Present only when the pass held a path (at most 100 are listed). */
  held?: HeldPathRecord[];
}

export interface GcResult {
  blobs_removed: number;
  bytes_freed: number;
}

export interface ResetResult {
  objects_removed: number;
  uploaded: number;
}

export interface PairingOffer {
  qr_data: string;
  token: string;
  ip: string;
  port: number;
}

/** The bucket settings as the host takes them in `save_sync_config` and stores them in sync-config.json. */
export interface SyncConfig {
  bucket: string;
  account_id: string;
  access_key_id: string;
  secret_key: string;
  poll_interval_secs?: number;
  watch_debounce_secs?: number;
}

export interface HostCommandMap {
  init_vault: { args: { path: string }; result: null };
  check_vault: { args: { path: string }; result: boolean };
  open_vault_scope: { args: { path: string }; result: boolean };
  vault_size: { args: { path: string }; result: VaultSize };
  open_path: { args: { path: string }; result: null };
  pick_folder: { args: undefined; result: string | null };
  pick_file: { args: undefined; result: string | null };
  save_sync_config: { args: { vaultPath: string; config: SyncConfig }; result: null };
  unlock_sync: { args: { vaultPath: string; passphrase: string; remember: boolean }; result: null };
  try_auto_unlock: { args: { vaultPath: string }; result: null };
  forget_keychain_key: { args: { vaultPath: string }; result: null };
  validate_r2_config: {
    args: { bucket: string; accountId: string; accessKeyId: string; secretKey: string };
    result: null;
  };
  trigger_sync: { args: undefined; result: null };
  set_auto_sync: { args: { vaultPath: string; intervalSecs: number }; result: null };
  set_file_watch: { args: { vaultPath: string; debounceSecs: number }; result: null };
  sync_now: { args: { vaultPath: string }; result: SyncResult };
  gc_blobs: { args: { vaultPath: string }; result: GcResult };
  reset_sync_cloud: { args: { vaultPath: string }; result: ResetResult };
  generate_pairing_payload: { args: { vaultPath: string }; result: PairingOffer };
  cancel_pairing: { args: undefined; result: null };
  receive_pairing: {
    args: { vaultPath: string; ip: string; port: number; token: string; passphrase: string };
    result: null;
  };
}

export type HostCommand = keyof HostCommandMap;

export const HOST_COMMANDS: readonly HostCommand[] = [
  "init_vault",
  "check_vault",
  "open_vault_scope",
  "vault_size",
  "open_path",
  "pick_folder",
  "pick_file",
  "save_sync_config",
  "unlock_sync",
  "try_auto_unlock",
  "forget_keychain_key",
  "validate_r2_config",
  "trigger_sync",
  "set_auto_sync",
  "set_file_watch",
  "sync_now",
  "gc_blobs",
  "reset_sync_cloud",
  "generate_pairing_payload",
  "cancel_pairing",
  "receive_pairing",
];

/** Payload of `sync-poll-status`, sent after every background sync pass. */
export type SyncPollStatus =
  | { status: "success"; result: SyncResult }
  | { status: "error"; error: string };

/**
 * Payload of `sync-activity`, sent while a background task works on the bucket: "checking" when the poller begins
 * its change check, "syncing" when a pass begins, "idle" when the work ended without a `sync-poll-status` (nothing
 * to sync, or a stop). A pass's end is its `sync-poll-status`.
 */
export interface SyncActivity {
  /** "waiting": a pass waits for another sync of the vault (another program's) to end before it starts. */
  status: "checking" | "syncing" | "waiting" | "idle";
}

/**
 * Payload of `pairing-offer-status`, sent once an open offer's code is spent: "received" when the other device got
 * the offer, "closed" when the offer was refused for good (expired, or used up by wrong codes).
 */
export interface PairingOfferStatus {
  status: "received" | "closed";
  token: string;
}

/** Events the host or another window sends, with their payloads. */
export interface HostEventMap {
  "sync-poll-status": SyncPollStatus;
  "sync-activity": SyncActivity;
  "sync-keychain-status": { status: "unlocked" | "none" };
  "pairing-offer-status": PairingOfferStatus;
  "shortcut-toggle": unknown;
  "global-shortcut": { shortcut: string; state: "Pressed" | "Released" };
}
