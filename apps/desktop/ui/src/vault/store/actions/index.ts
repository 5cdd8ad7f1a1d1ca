// Every action of the vault store.

import type { StoreKernel } from "../kernel";
import { createArchiveActions } from "./archiveActions";
import { createContentActions } from "./contentActions";
import { createDayActions } from "./dayActions";
import { createKnowledgeActions } from "./knowledgeActions";
import { createProjectActions } from "./projectActions";
import { createSettingsActions } from "./settingsActions";

export function createVaultActions(k: StoreKernel) {
  return {
    ...createKnowledgeActions(k),
    ...createArchiveActions(k),
    ...createProjectActions(k),
    ...createDayActions(k),
    ...createContentActions(k),
    ...createSettingsActions(k),
  };
}

export type VaultActions = ReturnType<typeof createVaultActions>;
