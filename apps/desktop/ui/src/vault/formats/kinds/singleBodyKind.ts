// The kinds that keep every front matter key and hold one text field as the whole body: reference items (`content`),
// areas and maps of content (`purpose`).

import { readFrontmatter, type FrontmatterRecord } from "../frontmatter";
import { noteFileText } from "../noteFileText";
import { bodyText, checkSafeId, noteWithId, omitKeys } from "../fields";

/**
 * Every front matter key and the body as `field`. With `needsId` the file must name a usable id; without it a file
 * whose front matter is missing or does not parse still reads (its whole text as the body).
 */
export function parseSingleBody(text: string, field: string, needsId = false): FrontmatterRecord {
  const { data, body } = needsId ? noteWithId(text) : readFrontmatter(text);
  checkSafeId(data.id);
  return { ...data, [field]: bodyText(body) };
}

export function formatSingleBody(item: object, field: string): string {
  return noteFileText(item, {
    frontmatter: (it) => omitKeys(it, [field]),
    body: (it) => {
      const body = (it as Record<string, unknown>)[field];
      return typeof body === "string" ? body : "";
    },
  });
}
