// Note files whose front matter names anchors through aliases, from the ordinary to the hostile: for the tests of
// what aliases may cost a note and a vault's load.

import yaml from "js-yaml";
import { expandedSize, expansionLimit } from "../formats/aliasBudget";

/** Front matter of `levels` levels, each a list naming the level below `width` times: width^levels leaves. */
export function aliasBomb(levels: number, width: number, id = "bomb"): string {
  let text = `id: ${id}\na0: &a0 [x, x, x, x, x, x, x, x, x, x]\n`;
  for (let level = 1; level <= levels; level++) {
    text += `a${level}: &a${level} [${Array(width).fill(`*a${level - 1}`).join(", ")}]\n`;
  }
  return text;
}

/** The expanded size of front matter as the reader measures it (Infinity when it cannot be expanded). */
export function frontMatterSize(yamlText: string): number {
  const size = expandedSize(yaml.load(yamlText), Number.MAX_SAFE_INTEGER);
  return typeof size === "number" ? size : Infinity;
}

/**
 * An idea's front matter of about 450 characters whose aliases expand it nearly as far as a note may go: three
 * levels of lists of ten, then a list naming the upper two as often as the bound still allows.
 */
export function nearBudgetIdea(id: string): string {
  const head = `${aliasBomb(2, 10, id)}type: idea\ntitle: Near the bound ${id}\nsummary: ${"Words that make it as long as a short note. ".repeat(4).trim()}\n`;
  const names: string[] = [];
  const text = () => `${head}b: [${names.join(", ")}]\n`;
  // Each alias of the two upper levels adds far more than the bound grows by its own characters.
  for (const name of ["*a2", "*a1"]) {
    for (;;) {
      names.push(name);
      const candidate = text();
      if (frontMatterSize(candidate) <= expansionLimit(candidate.length)) continue;
      names.pop();
      break;
    }
  }
  return text();
}

/** A note file of `kind`'s folder with the front matter `yamlText` and a short body. */
export const noteWith = (yamlText: string, body = "Body.") => `---\n${yamlText}---\n\n${body}\n`;
