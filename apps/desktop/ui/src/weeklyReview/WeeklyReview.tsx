// The weekly review: Harvest, Knowledge Review, Pruning, Project Review and Next Week Setup, or an abbreviated run of
// the first and last step for a user three or more weeks behind. Item actions are stored at once through the store;
// the review itself counts as done only when completed, which stamps it and ages the sparks.

import { X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { ShellViewProps } from "../navigation/shellViewProps";
import { USER_NAME_KEY, readPref } from "../prefs/localPrefs";
import { confirmBox } from "../bridge/windowBridge";
import type { Kpi } from "../vault/state/stateFiles";
import { getMondayOfCurrentWeek, todayIso } from "../vault/state/dates";
import { getStaleIdeaSeeds, getStaleInsightSparks, getStaleRawInsights } from "../vault/state/staleItems";
import { randomId } from "../vault/io/ids";
import { useVault } from "../vault/store/VaultProvider";
import { clock } from "../clock/clock";
import { revisitsDue } from "../command/nudges";
import { HarvestStep } from "./HarvestStep";
import { KnowledgeReviewStep } from "./KnowledgeReviewStep";
import { NextWeekStep } from "./NextWeekStep";
import { ProjectReviewStep } from "./ProjectReviewStep";
import { PruningStep } from "./PruningStep";
import { ideaFromSpark, projectWarnings, reactivated, snoozed } from "./projectReview";
import { clampStep, progressLine, pruningSkippedText, reviewBanner, reviewSteps, weeksBehind } from "./reviewSchedule";
import { useWeeklyAggregate } from "./useWeeklyAggregate";
import { isStepKey } from "./stepKeys";
import { noteLabel } from "../vault/formats/noteKinds";
import { shownDate } from "../widgets/shownDate";
import "../command/commandCenter.css";
import "./weeklyReview.css";

type WeeklyReviewProps = Pick<ShellViewProps, "onComplete" | "onClose" | "vaultPath">;

const EMPTY_TOTALS: Record<keyof Kpi, string> = { tasks: "", focusMin: "", notesProcessed: "", insights: "" };

export function WeeklyReview({ onComplete, onClose, vaultPath }: WeeklyReviewProps) {
  const store = useVault();
  const { vault } = store;
  const now = clock.now();
  const today = todayIso(now);
  const completedAt = vault.weeklyReview.completedAt;

  const [stepIndex, setStepIndex] = useState(0);
  const [abbreviated, setAbbreviated] = useState(false);
  const [draft, setDraft] = useState(() => vault.weeklyReview.nextWeekOutcome ?? "");
  const [handled, setHandled] = useState<ReadonlySet<string>>(() => new Set());
  const [totals, setTotals] = useState(EMPTY_TOTALS);
  const aggregate = useWeeklyAggregate(vaultPath, completedAt);

  useEffect(() => {
    if (!aggregate) return;
    const t = aggregate.kpiTotals;
    setTotals({ tasks: String(t.tasks), focusMin: String(t.focusMin), notesProcessed: String(t.notesProcessed), insights: String(t.insights) });
  }, [aggregate]);

  const steps = reviewSteps(abbreviated);
  const index = clampStep(stepIndex, steps.length);
  const step = steps[index];
  const last = index === steps.length - 1;
  const canComplete = draft.trim() !== "";

  const weeks = weeksBehind(completedAt, now);
  const banner = reviewBanner(weeks);
  const name = readPref(USER_NAME_KEY, null);

  const isHandled = (kind: string, id: string) => handled.has(`${kind}:${id}`);
  const markHandled = (kind: string, id: string) => setHandled((set) => new Set([...set, `${kind}:${id}`]));

  const staleSparks = getStaleInsightSparks(vault.sparks, now);
  const staleNotes = getStaleRawInsights(vault.insights, now);
  const staleSeeds = getStaleIdeaSeeds(vault.ideas, now);

  const complete = () => {
    if (!canComplete) return;
    store.completeWeeklyReview(draft);
    onComplete();
  };
  const next = () => (last ? complete() : setStepIndex(index + 1));
  const switchMode = (toAbbreviated: boolean) => {
    setAbbreviated(toAbbreviated);
    setStepIndex(clampStep(index, reviewSteps(toAbbreviated).length));
  };

  // Enter moves on (or completes on the last step) unless a multi-line field, a control or a modal takes it.
  const nextRef = useRef(next);
  nextRef.current = next;
  const modalOpen = store.modal !== null;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (modalOpen || !isStepKey(event)) return;
      event.preventDefault();
      nextRef.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [modalOpen]);

  const skipped = abbreviated
    ? pruningSkippedText({ sparks: staleSparks.length, rawNotes: staleNotes.length, seeds: staleSeeds.length })
    : null;

  return (
    <div className="wr-page cc-fields velmora-view" data-testid="weekly-review" data-step={step}>
      <header className="wr-header">
        <div className="wr-header-text">
          <div className="cc-kicker wr-kicker">
            Weekly Review — {shownDate(getMondayOfCurrentWeek(now))}
            {name ? ` · ${name}` : ""}
          </div>
          <h1 className="page-title wr-title">{step}</h1>
        </div>
        <button type="button" className="wr-close" aria-label="Close review" title="Close" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>

      {banner && (
        <div className={`cc-nudge wr-banner wr-banner--${banner.tone}`} data-testid="review-banner">
          <span>{banner.text}</span>
          {banner.offersAbbreviated && (
            <button type="button" className="cc-small-button" onClick={() => switchMode(!abbreviated)}>
              {abbreviated ? "Full review" : "Run abbreviated"}
            </button>
          )}
          {skipped && <div className="wr-skipped">{skipped}</div>}
        </div>
      )}

      <div className="wr-progress" aria-hidden="true">
        {steps.map((s, i) => (
          <span key={s} className={`wr-progress-segment${i <= index ? " wr-progress-segment--on" : ""}`} />
        ))}
      </div>
      <div className="wr-progress-line" data-testid="review-progress">
        {progressLine(index, steps.length, abbreviated)}
      </div>

      <div className="wr-body">
        {step === "Harvest" && (
          <HarvestStep
            goal={vault.weeklyReview.nextWeekOutcome}
            aggregate={aggregate}
            totals={totals}
            onTotalChange={(key, text) => setTotals((t) => ({ ...t, [key]: text }))}
          />
        )}
        {step === "Knowledge Review" && (
          <KnowledgeReviewStep
            flagged={vault.feed.filter((f) => f.flagged === true && !isHandled("feed", f.id))}
            rawInsights={vault.insights.filter((i) => i.status === "raw")}
            onConvert={(item) => {
              store.prepareFeedInsight(item);
              markHandled("feed", item.id);
            }}
            onArchive={(item) => {
              store.archiveFeedItem(item.id);
              markHandled("feed", item.id);
            }}
          />
        )}
        {step === "Pruning" && (
          <PruningStep
            sparks={staleSparks.filter((s) => !isHandled("spark", s.id))}
            rawNotes={staleNotes.filter((i) => !isHandled("insight", i.id))}
            seeds={staleSeeds.filter((i) => !isHandled("idea", i.id))}
            onPromoteSpark={(spark) => {
              store.saveIdeaNote(ideaFromSpark(spark, randomId(), clock.now()));
              store.deleteSpark(spark.id);
              markHandled("spark", spark.id);
            }}
            onDeleteSpark={(spark) => {
              void confirmBox(`Delete the spark "${noteLabel("spark", spark, store.noteFiles)}"? This cannot be undone.`, "Delete spark").then(
                (ok) => {
                  if (!ok) return;
                  store.deleteSpark(spark.id);
                  markHandled("spark", spark.id);
                },
                (e) => console.error("Delete spark confirmation failed:", e),
              );
            }}
            onArchiveNote={(insight) => {
              store.archiveInsight(insight.id, { stay: true });
              markHandled("insight", insight.id);
            }}
            onPromoteSeed={(idea) => {
              store.saveIdeaNote({ ...idea, pipelineStage: "big_idea_thesis" });
              markHandled("idea", idea.id);
            }}
            onArchiveSeed={(idea) => {
              store.archiveIdea(idea.id, { stay: true });
              markHandled("idea", idea.id);
            }}
          />
        )}
        {step === "Project Review" && (
          <ProjectReviewStep
            active={vault.projects.filter((p) => p.status === "active")}
            revisits={revisitsDue(vault.projects, today)}
            warnings={(project) => projectWarnings(project, today)}
            onHealth={(project, health) => store.saveProject({ ...project, health })}
            onReactivate={(project) => store.saveProject(reactivated(project))}
            onSnooze={(project) => store.saveProject(snoozed(project, clock.now()))}
          />
        )}
        {step === "Next Week Setup" && <NextWeekStep draft={draft} onDraftChange={setDraft} />}
      </div>

      <footer className="wr-footer">
        <button type="button" className="cc-nudge-secondary" onClick={onClose}>
          Cancel
        </button>
        <span className="wr-footer-spacer" />
        {index > 0 && (
          <button type="button" className="cc-nudge-secondary" onClick={() => setStepIndex(index - 1)}>
            ← Back
          </button>
        )}
        {last ? (
          <button type="button" className="cc-nudge-primary" disabled={!canComplete} onClick={complete}>
            Complete Review ✓
          </button>
        ) : (
          <button type="button" className="cc-nudge-primary" onClick={() => setStepIndex(index + 1)}>
            Next →
          </button>
        )}
      </footer>
    </div>
  );
}

export default WeeklyReview;
