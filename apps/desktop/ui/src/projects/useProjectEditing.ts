// How the project page edits its project: every change is laid over the stored project and saved at once; text
// fields keep a buffer that saves when the field is left. While the user has typed since the last save (the edited
// flag), a reload of the same project (a file poll, a sync) leaves the buffers alone; otherwise they reload.

import { useCallback, useEffect, useRef, useState } from "react";
import type { Project, Sprint } from "../vault/formats/types";

export interface ProjectEditing {
  project: Project;
  /** The stored project as it is now (also after an await). */
  current(): Project;
  /** Saves the stored project with `changes` laid over it and clears the edited flag. */
  save(changes: Partial<Project>): void;
  /** Saves `next` in place of the stored project (for changes that remove keys) and clears the edited flag. */
  replace(next: Project): void;
  /** Saves the stored sprint with `changes` laid over it. */
  saveSprint(changes: Partial<Sprint>): void;
  /** A keystroke in a buffer: the user has typed since the last save. */
  markEdited(): void;
  /** A buffer was left unchanged: nothing is waiting to be saved. */
  clearEdited(): void;
  /** Changes whenever the buffers must reload from the stored project. */
  revision: number;
  /**
   * Whether the user typed after the last reload of the same project was decided. A buffer reloading for that
   * revision then keeps what it holds: the reload was decided before the keystroke, and applying it after would
   * throw the keystroke away.
   */
  typedSinceReload(): boolean;
}

export function useProjectEditing(project: Project, saveProject: (project: Project) => void): ProjectEditing {
  const edited = useRef(false);
  // The last reload was of the project already shown: typing after it is the user's, and kept.
  const reloadOfSameProject = useRef(false);
  const [revision, setRevision] = useState(0);
  const shown = useRef(project);
  const latest = useRef(project);
  latest.current = project;

  useEffect(() => {
    if (shown.current === project) return;
    const sameProject = shown.current.id === project.id;
    shown.current = project;
    if (sameProject && edited.current) return;
    edited.current = false;
    reloadOfSameProject.current = sameProject;
    setRevision((r) => r + 1);
  }, [project]);

  const replace = useCallback(
    (next: Project) => {
      edited.current = false;
      latest.current = next;
      saveProject(next);
    },
    [saveProject],
  );

  const save = useCallback((changes: Partial<Project>) => replace({ ...latest.current, ...changes }), [replace]);

  const saveSprint = useCallback(
    (changes: Partial<Sprint>) => {
      const sprint = latest.current.sprint && typeof latest.current.sprint === "object" ? latest.current.sprint : ({} as Sprint);
      save({ sprint: { ...sprint, ...changes } });
    },
    [save],
  );

  const markEdited = useCallback(() => {
    edited.current = true;
  }, []);

  const clearEdited = useCallback(() => {
    edited.current = false;
  }, []);

  const current = useCallback(() => latest.current, []);
  const typedSinceReload = useCallback(() => reloadOfSameProject.current && edited.current, []);

  return { project, current, save, replace, saveSprint, markEdited, clearEdited, revision, typedSinceReload };
}

/**
 * A text buffer over a stored value: typing changes only the buffer (and marks the page edited); `commit` saves it
 * when it differs from the stored value. Reloads from the stored value whenever the page's revision changes, unless
 * the user typed after that reload was decided.
 */
export function useTextBuffer(
  stored: string,
  editing: Pick<ProjectEditing, "markEdited" | "clearEdited" | "revision" | "typedSinceReload">,
  commit: (text: string) => void,
) {
  const [text, setText] = useState(stored);
  const storedRef = useRef(stored);
  storedRef.current = stored;
  useEffect(() => {
    if (!editing.typedSinceReload()) setText(storedRef.current);
  }, [editing.revision]);
  return {
    value: text,
    onChange(next: string) {
      setText(next);
      editing.markEdited();
    },
    onBlur() {
      if (text !== storedRef.current) commit(text);
      else editing.clearEdited();
    },
  };
}
