// The vault data layer: note formats, state files and loading, and the vault store.

export * from "./formats/index";
export * from "./io/vaultIO";
export { hostVaultIO } from "./io/hostVaultIO";
export { firstChars, isSafeFileComponent, isSafeRelativePath } from "./io/paths";
export * from "./state/contentTypes";
export {
  readContent,
  writeContent,
  deletePerformanceEntry,
  performanceFilename,
  type ContentSnapshot,
} from "./state/contentFiles";
export * from "./state/captureText";
export * from "./state/dailyLogs";
export * from "./state/dates";
export * from "./state/dayRollover";
export * from "./state/readVault";
export * from "./state/seedVault";
export * from "./state/staleItems";
export * from "./state/stateFiles";
export * from "./state/vaultModel";
export * from "./store/storeTypes";
export { deriveProjectHealth } from "./store/projectHealth";
export { findNoteById } from "./store/findNote";
export { recomputeMocCandidates } from "./store/mocCandidates";
export { createVaultStore, type VaultStore } from "./store/vaultStore";
export { VaultProvider, useVault, VaultContext, type VaultContextValue } from "./store/VaultProvider";
export { VaultErrorBoundary } from "./store/VaultErrorBoundary";
