// Turns a palette action text into store calls. Every navigation goes through the store's `navigate`, so the
// unsaved-changes guard may hold it; an item that is not found does nothing.

import type { ActiveNote } from "../vault/store/storeTypes";
import type { Vault } from "../vault/state/vaultModel";
import { newConnectionDraft } from "./drafts";
import { isValidView } from "../navigation/views";

export const ACTIVE_PROJECT_LIMIT = 7;

export interface PaletteActionContext {
  vault: Vault;
  navigate: (view: string, note?: ActiveNote | null) => void;
  openNewInsightGate: () => void;
}

export function activeProjectCount(vault: Vault): number {
  return vault.projects.filter((p) => p.status === "active").length;
}

const asNote = (item: { id: string }) => item as unknown as ActiveNote;

export function handlePaletteAction(action: string, ctx: PaletteActionContext): void {
  const { vault, navigate } = ctx;
  if (action.startsWith("nav:")) {
    const view = action.slice(4);
    if (isValidView(view)) navigate(view);
    return;
  }
  if (action.startsWith("open:")) {
    const parts = action.split(":");
    const kind = parts[1];
    const id = parts.slice(2).join(":");
    if (kind === "insight") {
      const found = vault.insights.find((n) => n.id === id);
      if (found) navigate("editor", asNote(found));
    } else if (kind === "connection") {
      const found = vault.connections.find((n) => n.id === id);
      if (found) navigate("connection-editor", asNote(found));
    } else if (kind === "idea" || kind === "bigIdea") {
      const found = vault.ideas.find((n) => n.id === id) ?? vault.bigIdeas.find((n) => n.id === id);
      if (found) navigate("idea-editor", asNote(found));
    } else {
      // The short form "open:<insight id>".
      const shortId = action.slice(5);
      const found = vault.insights.find((n) => n.id === shortId);
      if (found) navigate("editor", asNote(found));
    }
    return;
  }
  if (action === "create:insight") ctx.openNewInsightGate();
  else if (action === "create:connection") navigate("connection-editor", asNote(newConnectionDraft()));
  else if (action === "create:project" && activeProjectCount(vault) < ACTIVE_PROJECT_LIMIT) navigate("new-project");
}
