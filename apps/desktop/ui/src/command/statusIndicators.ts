// The eight status indicators of the system-health panel.

import { FILED_BY_ID, type NoteFiles } from "../vault/formats/noteFiles";
import { noteLabel } from "../vault/formats/noteKinds";
import type { Area } from "../vault/formats/types";
import { areaNeedsReview } from "../vault/state/areaReview";
import { weeksSince, wholeDaysSince } from "../vault/state/dates";
import type { Vault } from "../vault/state/vaultModel";
import type { Health } from "../theme/healthColours";
import { countText } from "../widgets/countText";

export interface StatusIndicator {
  key: "pipeline" | "projects" | "content" | "rhythm" | "capture" | "stalled" | "areaMaint" | "northStar";
  label: string;
  status: Health;
  detail: string;
}

const CAPTURE_WAIT_HOURS = 48;
const RAW_STALE_DAYS = 14;
const SPARK_STALE_WEEKS = 4;
const SEED_STALE_WEEKS = 8;

/** Raw insights older than two weeks, sparks of four stored weeks and more, idea seeds of eight weeks and more. */
export function staleCount(vault: Vault, now: number): number {
  const raw = vault.insights.filter((i) => i.status === "raw" && (wholeDaysSince(i.updated, now) ?? -1) > RAW_STALE_DAYS);
  const sparks = vault.sparks.filter((s) => typeof s.age_weeks === "number" && s.age_weeks >= SPARK_STALE_WEEKS);
  const seeds = vault.ideas.filter((idea) => idea.pipelineStage === "idea_seed" && (weeksSince(idea.created, now) ?? -1) >= SEED_STALE_WEEKS);
  return raw.length + sparks.length + seeds.length;
}

/** An area without a readable review date, or one reviewed more than 30 whole days ago. */
export function areaOverdue(area: Area, now: number): boolean {
  return areaNeedsReview(area, now, true);
}

export function statusIndicators(vault: Vault, now: number, files: NoteFiles = FILED_BY_ID): StatusIndicator[] {
  const unlinked = vault.insights.filter((i) => i.status === "raw" && !(Array.isArray(i.links) && i.links.length > 0)).length;
  const attention = vault.projects.filter((p) => p.status === "active" && p.health === "amber");
  const ideas = vault.ideas.length + vault.bigIdeas.length;
  const kpi = vault.today.kpi ?? {};
  const logged = Object.values(kpi).some((v) => typeof v === "number" && v > 0);
  const waiting = vault.feed.filter((f) => f.flagged === true || f.age > CAPTURE_WAIT_HOURS).length;
  const stale = staleCount(vault, now);
  const overdueAreas = vault.areas.filter((a) => areaOverdue(a, now)).length;
  const reviewed = vault.content.northStar.lastReviewedAt;
  const reviewDays = wholeDaysSince(reviewed, now);

  return [
    {
      key: "pipeline",
      label: "Knowledge pipeline",
      status: unlinked === 0 ? "green" : "amber",
      detail: unlinked === 0 ? "Flowing" : `${unlinked} raw notes need links`,
    },
    {
      key: "projects",
      label: "Projects moving",
      status: attention.length === 0 ? "green" : "amber",
      detail: attention.length === 0 ? "All on track" : `${attention.map((p) => noteLabel("project", p, files)).join(", ")} needs attention`,
    },
    { key: "content", label: "Content inventory", status: ideas >= 2 ? "green" : "amber", detail: `${countText(ideas, "idea")} in pipeline` },
    {
      key: "rhythm",
      label: "Daily rhythm",
      status: logged ? "green" : "amber",
      detail: logged ? "KPI logged today" : "No actuals yet",
    },
    {
      key: "capture",
      label: "Capture flow",
      status: waiting <= 1 ? "green" : "amber",
      detail: waiting > 0 ? `${countText(waiting, "item")} ${waiting === 1 ? "needs" : "need"} processing` : "Clear",
    },
    {
      key: "stalled",
      label: "Stale material",
      status: stale === 0 ? "green" : "amber",
      detail: stale === 0 ? "Clear" : `${countText(stale, "item")} ${stale === 1 ? "needs" : "need"} attention`,
    },
    {
      key: "areaMaint",
      label: "Area maintenance",
      status: overdueAreas === 0 ? "green" : overdueAreas < 3 ? "amber" : "red",
      detail:
        overdueAreas === 0
          ? "All areas reviewed recently"
          : `${overdueAreas} area${overdueAreas > 1 ? "s" : ""} not reviewed in 30+ days`,
    },
    {
      key: "northStar",
      label: "North Star review",
      status: reviewDays === null ? "amber" : reviewDays < 90 ? "green" : reviewDays < 180 ? "amber" : "red",
      detail: reviewDays === null ? "Not yet reviewed" : `Reviewed ${reviewDays}d ago`,
    },
  ];
}
