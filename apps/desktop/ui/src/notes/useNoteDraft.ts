// The one local copy an editor keeps of the note it edits. A keystroke marks the draft dirty and restarts a 500 ms
// timer; the editor decides what a save does. When the store hands the editor another note the draft follows it; an
// update of the same note is ignored while the draft is dirty, so what the user types is never overwritten.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

export const AUTOSAVE_DELAY_MS = 500;

export interface NoteDraft<D> {
  draft: D;
  dirty: boolean;
  /** The draft and flag as of the last drawing, for timers and clean-up that run later. */
  latest: { readonly current: { draft: D; dirty: boolean } };
  /** False once the editor is being removed (a blur may still arrive then; it must not navigate). */
  alive: { readonly current: boolean };
  /** A change typed by the user: the draft is dirty from now on. */
  edit(patch: Partial<D>): void;
  /** A change of screen state that is not an edit (a lock, a picker). */
  update(patch: Partial<D>): void;
  setDirty(dirty: boolean): void;
  /** Restarts the autosave timer; at expiry `onExpire` runs. */
  restartTimer(): void;
  cancelTimer(): void;
}

/**
 * `toDraft` makes the draft of a note; for a new version of the note already shown (a save, a reload) it also gets
 * the draft on screen, so an editor can carry over what is screen state rather than note content.
 */
export function useNoteDraft<N extends { id: string }, D>(
  note: N | null,
  toDraft: (note: N | null, shown?: D) => D,
  onExpire: () => void,
  /** Runs once when the editor closes, after the timer is cancelled, with the last draft and flag. */
  onClose: (last: { draft: D; dirty: boolean }) => void,
): NoteDraft<D> {
  const [draft, setDraft] = useState<D>(() => toDraft(note));
  const [dirty, setDirty] = useState(false);
  const [shown, setShown] = useState<N | null>(note);

  // Follow the store's note while drawing, so the screen never shows the previous note's draft for a frame.
  if (note !== shown) {
    setShown(note);
    if (note?.id !== shown?.id) {
      setDirty(false);
      setDraft(toDraft(note));
    } else if (!dirty) {
      setDraft(toDraft(note, draft));
    }
  }

  const latest = useRef({ draft, dirty });
  latest.current = { draft, dirty };

  const expire = useRef(onExpire);
  expire.current = onExpire;
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancelTimer = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  const restartTimer = useCallback(() => {
    cancelTimer();
    timer.current = setTimeout(() => {
      timer.current = null;
      expire.current();
    }, AUTOSAVE_DELAY_MS);
  }, [cancelTimer]);

  const alive = useRef(false);
  useLayoutEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Another note: a timer started for the previous one must not save into this one.
  const noteId = note?.id;
  useEffect(() => cancelTimer, [noteId, cancelTimer]);

  const close = useRef(onClose);
  close.current = onClose;
  useEffect(
    () => () => {
      cancelTimer();
      close.current(latest.current);
    },
    [cancelTimer],
  );

  const edit = useCallback((patch: Partial<D>) => {
    setDraft((d) => ({ ...d, ...patch }));
    setDirty(true);
    latest.current = { draft: { ...latest.current.draft, ...patch }, dirty: true };
  }, []);
  const update = useCallback((patch: Partial<D>) => {
    setDraft((d) => ({ ...d, ...patch }));
    latest.current = { ...latest.current, draft: { ...latest.current.draft, ...patch } };
  }, []);
  const setDirtyFlag = useCallback((value: boolean) => {
    setDirty(value);
    latest.current = { ...latest.current, dirty: value };
  }, []);

  return { draft, dirty, latest, alive, edit, update, setDirty: setDirtyFlag, restartTimer, cancelTimer };
}
