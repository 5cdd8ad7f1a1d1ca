// The reference editor's drafts: the title, content, URL and category of the item being edited, a dirty flag and
// one autosave timer. A keystroke restarts the 500 ms timer, whose expiry saves the drafts that changed; leaving a
// field, Ctrl/Cmd+S, a category button and a tag change save at once; moving to another item or closing the editor
// saves a dirty draft onto the item it was typed in. A store update of the item is taken while the draft is clean
// and left aside while it is dirty. An item without a title shows the name it is listed by (its file's name) in the
// title field; that name is written only once the user changes it.

import type { ReferenceItem } from "../vault/formats/types";
import { sameReference } from "./referenceItems";

export interface ReferenceDrafts {
  title: string;
  content: string;
  url: string;
  category: string;
}

export type DraftField = keyof ReferenceDrafts;

export const AUTOSAVE_DELAY_MS = 500;

const EMPTY_DRAFTS: ReferenceDrafts = { title: "", content: "", url: "", category: "other" };
/** The stored fields whose change reloads a clean draft. */
const WATCHED = ["updated", "title", "content", "url", "category"] as const;

const text = (value: unknown): string => (typeof value === "string" ? value : value == null ? "" : String(value));

/** The name an item without a title is listed by, or "" when it is listed as untitled. */
export type ListedName = (item: ReferenceItem) => string;

const NO_LISTED_NAME: ListedName = () => "";

function draftsOf(item: ReferenceItem | null, listedName: ListedName): ReferenceDrafts {
  if (!item) return EMPTY_DRAFTS;
  const title = text(item.title);
  return {
    title: title.trim() === "" ? listedName(item) : title,
    content: text(item.content),
    url: text(item.url),
    category: typeof item.category === "string" ? item.category : "other",
  };
}

export interface ReferenceDraftState {
  /** The item the drafts belong to, as last stored. */
  item: ReferenceItem | null;
  drafts: ReferenceDrafts;
  dirty: boolean;
  /** The text of the tag input. */
  tagInput: string;
}

export class ReferenceDraft {
  private state: ReferenceDraftState = { item: null, drafts: EMPTY_DRAFTS, dirty: false, tagInput: "" };
  private timer: ReturnType<typeof setTimeout> | null = null;
  private readonly listeners = new Set<() => void>();

  /**
   * `save` stores an item (the store's `saveReferenceItem`); `today` gives the date for `updated`; `listedName` the
   * name the list shows for an item without a title.
   */
  constructor(
    private readonly save: (item: ReferenceItem) => void,
    private readonly today: () => string,
    private readonly listedName: ListedName = NO_LISTED_NAME,
  ) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly snapshot = (): ReferenceDraftState => this.state;

  /**
   * The item to edit, or its latest stored form. Another item (or none) first saves a dirty draft onto the item it
   * was typed in, then loads; the same item reloads the drafts when one of its watched fields changed while the
   * draft is clean, and only becomes the base of the next save while it is dirty.
   */
  load(item: ReferenceItem | null): void {
    const previous = this.state.item;
    if (item === previous) return;
    if (!item || !previous || !sameReference(item, previous)) {
      this.flush();
      this.cancelTimer();
      this.set({ item, drafts: draftsOf(item, this.listedName), dirty: false, tagInput: "" });
      return;
    }
    const changed = WATCHED.some((key) => item[key] !== previous[key]);
    if (changed && !this.state.dirty) this.set({ item, drafts: draftsOf(item, this.listedName), dirty: false, tagInput: "" });
    else this.state = { ...this.state, item };
  }

  /** A keystroke in the title, the content or the URL. */
  edit(field: Exclude<DraftField, "category">, value: string): void {
    if (!this.state.item) return;
    this.set({ ...this.state, drafts: { ...this.state.drafts, [field]: value }, dirty: true });
    this.cancelTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.flush();
    }, AUTOSAVE_DELAY_MS);
  }

  /**
   * Saves the stored item with only the named drafts replaced (leaving a field, Ctrl/Cmd+S); nothing when nothing was
   * typed, so an item only looked at is never written.
   */
  saveFields(fields: readonly DraftField[]): void {
    if (!this.state.dirty) return;
    const changes: Partial<ReferenceDrafts> = {};
    for (const field of fields) changes[field] = this.state.drafts[field];
    this.saveNow(changes, this.state.drafts);
  }

  /** A category button: the category is saved at once. */
  setCategory(category: string): void {
    this.saveNow({ category }, { ...this.state.drafts, category });
  }

  /** Adding or removing a tag: the tags are saved at once. */
  setTags(tags: string[]): void {
    this.saveNow({ tags }, this.state.drafts);
  }

  setTagInput(value: string): void {
    this.set({ ...this.state, tagInput: value });
  }

  /** Saves a dirty draft with the fields it changed; nothing when clean. */
  flush(): void {
    if (this.state.dirty) this.saveNow({ ...this.state.drafts }, this.state.drafts);
  }

  /** The editor closes: a dirty draft is saved, the timer stopped. */
  dispose(): void {
    this.flush();
    this.cancelTimer();
  }

  private saveNow(changes: Partial<ReferenceItem>, drafts: ReferenceDrafts): void {
    const base = this.state.item;
    if (!base) return;
    this.cancelTimer();
    // A draft still showing what the item holds (or what is shown for what it lacks: the name it is listed by, the
    // empty text, "other") is not a change: a note written elsewhere without a title, a URL or a category does not
    // get them as defaults.
    const shown = draftsOf(base, this.listedName);
    const changed = Object.fromEntries(
      Object.entries(changes).filter(([key, value]) => !(key in shown) || value !== shown[key as DraftField]),
    ) as Partial<ReferenceItem>;
    const saved: ReferenceItem = { ...base, ...changed, updated: this.today() };
    // The saved item is the base of the next save at once, before the store's update arrives.
    this.set({ ...this.state, item: saved, drafts, dirty: false });
    this.save(saved);
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private set(state: ReferenceDraftState): void {
    this.state = state;
    for (const listener of [...this.listeners]) listener();
  }
}
