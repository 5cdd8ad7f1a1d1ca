// What the picker's buttons do, apart from drawing. Each action ends in a vault to select, a message for the error
// box, or nothing (a cancelled dialog).

import { checkVault, initVault, openVaultScope, pickFolder } from "../bridge/hostBridge";
import { confirmBox } from "../bridge/windowBridge";
import { normVaultPath } from "./rememberedVault";
import { removeFromHistory } from "./vaultHistory";

export type PickerOutcome = { kind: "selected"; path: string } | { kind: "error"; message: string } | { kind: "cancelled" };

export const NOT_A_VAULT = "This folder is not a Velmora vault. Create a new vault, or pick the correct folder.";
export const VAULT_NOT_FOUND = "Vault not found at: ";
export const EXISTING_VAULT_QUESTION =
  "This folder already holds a Velmora vault. Open the existing vault instead? Nothing in it will be changed.";

/** "Open Vault": pick a folder and open it when it holds a vault. */
export async function openExistingVault(): Promise<PickerOutcome> {
  const picked = await pickFolder();
  if (picked === null) return { kind: "cancelled" };
  if (!(await checkVault(picked))) return { kind: "error", message: NOT_A_VAULT };
  return { kind: "selected", path: normVaultPath(picked) };
}

/**
 * "Create New Vault": pick a folder, create the vault's folders and files and write the starter notes. A folder
 * that already holds a vault is never seeded over: the user is asked, and OK opens the existing vault as it is.
 */
export async function createNewVault(seed: (vaultPath: string) => Promise<void>): Promise<PickerOutcome> {
  const picked = await pickFolder();
  if (picked === null) return { kind: "cancelled" };
  if (await checkVault(picked)) {
    const open = await confirmBox(EXISTING_VAULT_QUESTION, "Velmora", "warning");
    return open ? { kind: "selected", path: normVaultPath(picked) } : { kind: "cancelled" };
  }
  await initVault(picked);
  const path = normVaultPath(picked);
  await seed(path);
  return { kind: "selected", path };
}

/** A recent entry: open it when the folder still holds a vault, else drop it from the list. */
export async function reopenRecentVault(path: string): Promise<PickerOutcome> {
  const missing = (): PickerOutcome => {
    removeFromHistory(path);
    return { kind: "error", message: VAULT_NOT_FOUND + path };
  };
  if (!(await checkVault(path))) return missing();
  if (!(await openVaultScope(path))) return missing();
  return { kind: "selected", path };
}
