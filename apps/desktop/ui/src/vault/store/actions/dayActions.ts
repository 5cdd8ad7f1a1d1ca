// The plan of the day, the end-of-day check-in, the weekly review and the command center's small lists.

import { writeSpark } from "../../formats/kinds/spark";
import type { FeedItem } from "../../formats/types";
import { buildEodText } from "../../state/captureText";
import { nowIso, WEEK_MS } from "../../state/dates";
import {
  writeIdeaIncubator,
  writeLearningThemes,
  writeOpenQuestions,
  writeWeeklyReview,
  type DayRecord,
  type IncubatorIdea,
  type Kpi,
  type LearningTheme,
  type TimeBlock,
} from "../../state/stateFiles";
import type { StoreKernel } from "../kernel";
import { persistItem } from "./itemFiles";

const TODAY_CONTEXT = "Failed to write today";

export interface EodCheckIn {
  outcomeMet?: string | null;
  moved: string;
  learned: string;
  improve: string;
}

export function createDayActions(k: StoreKernel) {
  const change = (update: (day: DayRecord) => DayRecord, context = TODAY_CONTEXT) => k.saveDay(update(k.currentDay()), context);

  return {
    lockOutcome(text: string) {
      change((day) => ({ ...day, primaryOutcome: text, outcomeLocked: true }));
    },
    updateTop3(priorities: string[], flags?: boolean[]) {
      change((day) => ({ ...day, top3: priorities, top3Completed: flags ?? priorities.map(() => false) }));
    },
    updateTop3Completed(flags: boolean[]) {
      change((day) => ({ ...day, top3Completed: flags }));
    },
    updateTodayFields(part: Partial<DayRecord>) {
      change((day) => ({ ...day, ...part }));
    },
    updateTimeBlocks(timeBlocks: TimeBlock[]) {
      change((day) => ({ ...day, timeBlocks }));
    },
    updateTodayKpi(kpi: Kpi) {
      change((day) => ({ ...day, kpi }));
    },

    logEodCheckIn({ outcomeMet, moved, learned, improve }: EodCheckIn) {
      if ([moved, learned, improve].some((text) => (text ?? "").trim() !== "")) {
        const capture: FeedItem = {
          id: k.newId(),
          text: buildEodText(outcomeMet ?? null, moved ?? "", improve ?? ""),
          reaction: (learned ?? "").trim(),
          captureType: "idea",
          age: 0,
          flagged: false,
          created: nowIso(k.now()),
        };
        k.updateVault((v) => ({ ...v, feed: [capture, ...v.feed] }));
        void persistItem(k, "feed", capture, "Failed to write feed");
      }
      change((day) => ({ ...day, outcomeMet: outcomeMet ?? null, eod: { moved, learned, improve } }), "EOD persist failed");
    },

    completeWeeklyReview(nextWeekOutcome: string) {
      const vault = k.state().vault;
      const previous = vault.weeklyReview.completedAt ? Date.parse(vault.weeklyReview.completedAt) : NaN;
      const weeks = Number.isNaN(previous) ? 1 : Math.max(1, Math.floor((k.now() - previous) / WEEK_MS));
      const review = { ...vault.weeklyReview, completedAt: nowIso(k.now()), nextWeekOutcome };
      const sparks = vault.sparks.map((spark) => ({
        ...spark,
        age_weeks: (typeof spark.age_weeks === "number" ? spark.age_weeks : 0) + weeks,
      }));
      k.updateVault((v) => ({ ...v, weeklyReview: review, sparks }));
      void k.persist("weekly-review", "Failed to write weekly review", () =>
        writeWeeklyReview(k.io, k.vaultPath, k.state().vault.weeklyReview),
      );
      for (const spark of sparks) {
        void k.persist(`spark:${spark.id}`, "Failed to write spark", () => writeSpark(k.io, k.noteFiles(), spark), async () => {
          const current = k.state().vault.sparks.find((s) => s.id === spark.id);
          if (current) await writeSpark(k.io, k.noteFiles(), current);
        });
      }
    },

    updateLearningThemes(learningThemes: LearningTheme[]) {
      k.updateVault((v) => ({ ...v, learningThemes }));
      void k.persist("themes", "Failed to write themes", () => writeLearningThemes(k.io, k.vaultPath, k.state().vault.learningThemes));
    },
    updateIdeaIncubator(ideaIncubator: IncubatorIdea[]) {
      k.updateVault((v) => ({ ...v, ideaIncubator }));
      void k.persist("incubator", "Failed to write incubator", () => writeIdeaIncubator(k.io, k.vaultPath, k.state().vault.ideaIncubator));
    },
    updateOpenQuestions(openQuestions: string[]) {
      k.updateVault((v) => ({ ...v, openQuestions }));
      void k.persist("questions", "Failed to write questions", () => writeOpenQuestions(k.io, k.vaultPath, k.state().vault.openQuestions));
    },
  };
}
