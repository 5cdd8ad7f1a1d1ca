// The one total that aliases may add across a vault's load. Each note's front matter is held to a multiple of its
// own size as it is read; this holds the notes together to `VAULT_ALIAS_BUDGET`, so that a vault of many small
// notes, each just under that bound, costs in proportion to its bytes rather than adding up to gigabytes. Notes are
// counted in one fixed order (folder by folder as the vault loads them, file-name order within each), so every load
// of the same files leaves out the same notes; a note left out is listed among the files not loaded, and since it
// is no item the program never writes it.

import type { ListedNoteDirLoad } from "../formats/noteDirs";
import { unreadableEntry, type UnreadableFile } from "../formats/unreadableFiles";
import { VAULT_ALIAS_BUDGET } from "../formats/aliasBudget";

/** Why a note is left out once the notes before it took what aliases may add in one vault. */
export const OVER_ALIAS_BUDGET =
  `Front matter expands too far: with the notes loaded before it, its aliases (*name) would add more than ` +
  `${VAULT_ALIAS_BUDGET.toLocaleString("en-US")} values and characters to the vault; left as it is`;

/** One folder's load and the folder's name ("ideas"), as the load's files are listed. */
export interface FolderLoad<T extends object> {
  folder: string;
  load: ListedNoteDirLoad<T>;
}

/** What one folder's load became with `spentBefore` of the total already taken, and the total after it. */
interface Budgeted {
  spentBefore: number;
  load: ListedNoteDirLoad<object>;
  spentAfter: number;
}

/**
 * What earlier loads made of each folder's load: a folder loaded as before, with as much of the total taken before
 * it, gives the very same load again (views that compare its lists draw nothing again).
 */
export type AliasBudgetMemo = WeakMap<object, Budgeted>;

/** The load with the notes of `refused` left out and listed among its files not loaded. */
function withoutNotes<T extends object>(folder: string, load: ListedNoteDirLoad<T>, refused: ReadonlySet<string>): ListedNoteDirLoad<T> {
  const leftOut = load.charged.filter((note) => refused.has(note.path));
  const items = new Set(leftOut.map((note) => note.item));
  const listed = new Map(load.listed.map((path, i) => [path, i]));
  const unreadable: UnreadableFile[] = [
    ...load.unreadable,
    ...leftOut.map((note) => unreadableEntry(folder, note.path, OVER_ALIAS_BUDGET, note.version)),
  ].sort((a, b) => (listed.get(a.path) ?? 0) - (listed.get(b.path) ?? 0));
  return {
    ...load,
    items: load.items.filter((item) => !items.has(item)),
    unreadable,
    elsewhere: load.elsewhere.filter((filed) => !refused.has(filed.path)),
    charged: load.charged.filter((note) => !refused.has(note.path)),
  };
}

/**
 * The folders' loads, in their order, with every note whose aliases would take the vault past `VAULT_ALIAS_BUDGET`
 * left out and listed with `OVER_ALIAS_BUDGET`. A load with nothing left out is given back as it is.
 */
export function withinAliasBudget<T extends object>(folders: readonly FolderLoad<T>[], memo?: AliasBudgetMemo): ListedNoteDirLoad<T>[] {
  let spent = 0;
  return folders.map(({ folder, load }) => {
    if (load.charged.length === 0) return load;
    const known = memo?.get(load);
    if (known && known.spentBefore === spent) {
      spent = known.spentAfter;
      return known.load as ListedNoteDirLoad<T>;
    }
    const spentBefore = spent;
    const refused = new Set<string>();
    for (const note of load.charged) {
      if (spent + note.charge <= VAULT_ALIAS_BUDGET) spent += note.charge;
      else refused.add(note.path);
    }
    const budgeted = refused.size === 0 ? load : withoutNotes(folder, load, refused);
    memo?.set(load, { spentBefore, load: budgeted, spentAfter: spent });
    return budgeted;
  });
}
