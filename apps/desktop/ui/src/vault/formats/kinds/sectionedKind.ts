// The kinds that keep every front matter key and hold two text fields as body sections: ideas, big ideas, projects.

import { noteFileText } from "../noteFileText";
import { noteWithId, omitKeys } from "../fields";
import { buildSectionedBody, extractSection } from "../sections";

/** Two body fields and their headings, e.g. `body` under "Idea" and `context` under "Context". */
export type SectionFields = readonly [readonly [field: string, heading: string], readonly [field: string, heading: string]];

function headingsOf(fields: SectionFields): string[] {
  return fields.map(([, heading]) => heading);
}

/** Every front matter key unchanged, plus the two body fields. */
export function parseSectioned<T>(text: string, fields: SectionFields): T {
  const { data, body } = noteWithId(text);
  const headings = headingsOf(fields);
  const out: Record<string, unknown> = { ...data };
  for (const [field, heading] of fields) out[field] = extractSection(body, heading, headings);
  return out as T;
}

/** Every key of the item but the two body fields in the front matter, the fields as sections of the body. */
export function formatSectioned(item: object, fields: SectionFields): string {
  const bodyFields = fields.map(([field]) => field);
  return noteFileText(item, {
    frontmatter: (it) => omitKeys(it, bodyFields),
    body: (it) => {
      const record = it as Record<string, unknown>;
      const sections = fields.map(([field, heading]) => [heading, record[field] as string | undefined] as const);
      return buildSectionedBody(null, sections, headingsOf(fields));
    },
  });
}
