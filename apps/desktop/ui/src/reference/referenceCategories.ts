// The seven reference categories with their labels, icons and accents. A category outside the table is shown as
// "Other".

import { Bookmark, Hexagon, LayoutTemplate, type LucideIcon, Quote, Square, SquareCheck, Wrench } from "lucide-react";

export interface ReferenceCategory {
  category: string;
  label: string;
  icon: LucideIcon;
  accent: string;
}

export const REFERENCE_CATEGORIES: readonly ReferenceCategory[] = [
  { category: "framework", label: "Framework", icon: Hexagon, accent: "var(--accent-command)" },
  { category: "template", label: "Template", icon: LayoutTemplate, accent: "var(--accent-project)" },
  { category: "bookmark", label: "Bookmark", icon: Bookmark, accent: "var(--accent-knowledge)" },
  { category: "checklist", label: "Checklist", icon: SquareCheck, accent: "var(--amber)" },
  { category: "tool", label: "Tool", icon: Wrench, accent: "var(--coral)" },
  { category: "definition", label: "Definition", icon: Quote, accent: "var(--text-2)" },
  { category: "other", label: "Other", icon: Square, accent: "var(--text-3)" },
];

const OTHER = REFERENCE_CATEGORIES[REFERENCE_CATEGORIES.length - 1];

/** The table entry of a stored category; "Other" for anything outside the seven. */
export function categoryEntry(category: unknown): ReferenceCategory {
  return REFERENCE_CATEGORIES.find((c) => c.category === category) ?? OTHER;
}
