// Turns a palette action text into store calls. Every navigation goes through the store's `navigate`, so the
// unsaved-changes guard may hold it; an item that is not found does nothing.

import { NOTE_KINDS, isNoteKind, kindsOpenedIn, type NoteKind } from "../vault/formats/noteKinds";
import { canAddActiveProject } from "../vault/state/limits";
import type { ActiveNote } from "../vault/store/storeTypes";
import type { Vault } from "../vault/state/vaultModel";
import { newConnectionDraft } from "../notes/drafts";
import { isValidView } from "../navigation/views";

/** The kinds the palette lists and opens with "open:<kind>:<id>" (not every kind that opens in a view of its own). */
const PALETTE_KINDS: readonly NoteKind[] = ["insight", "connection", "idea", "bigIdea"];

export interface PaletteActionContext {
  vault: Vault;
  navigate: (view: string, note?: ActiveNote | null) => void;
  openNewInsightGate: () => void;
}

const asNote = (item: { id: string }) => item as unknown as ActiveNote;

/**
 * Opens the item with that id in the view of the kind. The view's other kinds are looked in too, so "open:idea:" and
 * "open:bigIdea:" both find an idea or a big idea. Nothing when it is not found.
 */
function openItem(vault: Vault, kind: NoteKind, id: string, navigate: PaletteActionContext["navigate"]): void {
  const view = NOTE_KINDS[kind].view;
  for (const k of kindsOpenedIn(view)) {
    const found = (vault[NOTE_KINDS[k].list] as readonly { id: string }[]).find((n) => n.id === id);
    if (found) {
      navigate(view, asNote(found));
      return;
    }
  }
}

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
    if (isNoteKind(kind) && PALETTE_KINDS.includes(kind)) openItem(vault, kind, parts.slice(2).join(":"), navigate);
    // The short form "open:<insight id>".
    else openItem(vault, "insight", action.slice(5), navigate);
    return;
  }
  if (action === "create:insight") ctx.openNewInsightGate();
  else if (action === "create:connection") navigate("connection-editor", asNote(newConnectionDraft()));
  else if (action === "create:project" && canAddActiveProject(vault)) navigate("new-project");
}
