// The texts and grouping of the list of note files the vault load left out.

import { countText } from "../widgets/countText";
import type { UnreadableFile } from "../vault/formats/unreadableFiles";

/** "1 file not loaded", "30 files not loaded". */
export function noticeText(count: number): string {
  return `${countText(count, "file")} not loaded`;
}

/** One text per list and version of its files: a notice hidden for it shows again once the list changes. */
export function listKey(files: readonly UnreadableFile[]): string {
  return files.map((f) => `${f.path}\n${f.version}`).join("\n");
}

/** The files folder by folder, folders in load order, files in file-name order within each. */
export function byFolder(files: readonly UnreadableFile[]): [folder: string, files: UnreadableFile[]][] {
  const groups = new Map<string, UnreadableFile[]>();
  for (const file of files) {
    const group = groups.get(file.folder);
    if (group) group.push(file);
    else groups.set(file.folder, [file]);
  }
  return [...groups.entries()];
}
