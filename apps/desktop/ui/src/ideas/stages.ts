// Pipeline stages and format targets of ideas.

import { AlignJustify, FileText, Mail, Minus, Play, type LucideIcon } from "lucide-react";

export const STAGE_LABELS: Readonly<Record<string, { label: string; accent: "muted" | "content" | "command" }>> = {
  none: { label: "Idea", accent: "muted" },
  idea_seed: { label: "Idea Seed", accent: "content" },
  big_idea_thesis: { label: "Big Idea Thesis", accent: "command" },
};

export const FORMAT_TARGETS: readonly { value: string; label: string; icon: LucideIcon }[] = [
  { value: "newsletter", label: "Newsletter", icon: Mail },
  { value: "thread", label: "Thread", icon: AlignJustify },
  { value: "video", label: "Video", icon: Play },
  { value: "post", label: "Post", icon: FileText },
  { value: "none", label: "None", icon: Minus },
];
