// Small conversions the note readers share.

import { readFrontmatter, type FrontmatterRecord, type ParsedNote } from "./frontmatter";
import { isSafeFileComponent } from "../io/paths";

/** A front matter value as text: empty for null or absent. */
export function asText(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

/** A front matter value as a list: [] unless it is one. */
export function asList<T = unknown>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

/** The record's `id`; fails with "Missing required field: id" when there is none. */
export function requiredId(data: FrontmatterRecord): string {
  if (data.id === undefined || data.id === null || data.id === "") throw new Error("Missing required field: id");
  return data.id as string;
}

/** Why a plain markdown file is not a note of a kind that needs an id. */
export const NO_FRONTMATTER = 'No front matter (a "---" block with an id)';

/**
 * The front matter and body of a note whose kind needs an id, and that id. Fails with `NO_FRONTMATTER`, with "Front
 * matter does not parse:" and the reason, with "Missing required field: id", or when the id cannot name a file.
 */
export function noteWithId(text: string): ParsedNote & { id: string } {
  const { data, body, error, hasFrontmatter } = readFrontmatter(text);
  if (!hasFrontmatter) throw new Error(NO_FRONTMATTER);
  if (error !== undefined) throw new Error(`Front matter does not parse: ${error}`);
  const id = requiredId(data);
  checkSafeId(id);
  return { data, body, id };
}

/** Fails when an id that a note file names cannot be used as a file name (it would leave its folder). */
export function checkSafeId(id: unknown): void {
  if (id !== undefined && id !== null && !isSafeFileComponent(String(id))) {
    throw new Error(`Unsafe id refused: ${JSON.stringify(String(id))}`);
  }
}

/** The file name of an item in a folder named by ids; fails for a missing or unsafe id, so nothing is written. */
export function idFileName(id: unknown): string {
  if (!isSafeFileComponent(id === undefined || id === null ? "" : String(id))) {
    throw new Error(`Refusing to write an item without a safe id: ${JSON.stringify(id ?? null)}`);
  }
  return `${String(id)}.md`;
}

/** The record without the named keys. */
export function omitKeys(record: object, keys: readonly string[]): FrontmatterRecord {
  const out: FrontmatterRecord = {};
  for (const [key, value] of Object.entries(record)) if (!keys.includes(key)) out[key] = value;
  return out;
}

/** The record's string value at `key` with trailing white space removed (body fields), empty when absent. */
export function bodyText(body: string): string {
  return body.replace(/\s+$/, "");
}
