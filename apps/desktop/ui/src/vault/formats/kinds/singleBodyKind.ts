// The kinds that keep every front matter key and hold one text field as the whole body: reference items (`content`),
// areas and maps of content (`purpose`).

import { parseFrontmatter, stringifyFrontmatter, type FrontmatterRecord } from "../frontmatter";
import { bodyText, checkSafeId, omitKeys } from "../fields";

export function parseSingleBody(text: string, field: string): FrontmatterRecord {
  const { data, body } = parseFrontmatter(text);
  checkSafeId(data.id);
  return { ...data, [field]: bodyText(body) };
}

export function formatSingleBody(item: object, field: string): string {
  const body = (item as Record<string, unknown>)[field];
  return stringifyFrontmatter(omitKeys(item, [field]), typeof body === "string" ? body : "");
}
