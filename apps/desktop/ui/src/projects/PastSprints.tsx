// The completed sprints of a project, newest first; one row at a time opens to its outcome, tasks, friction and
// lessons.

import { asList, asText } from "../vault/formats/fields";
import { useState } from "react";
import type { Sprint, SprintTask } from "../vault/formats/types";
import { dateField } from "./projectDates";
import { shownDate } from "../widgets/shownDate";
import { progressOf } from "./projectRules";

const RATINGS: Record<string, { label: string; color: string }> = {
  hit: { label: "Hit", color: "var(--accent-knowledge)" },
  partial: { label: "Partial", color: "var(--amber)" },
  miss: { label: "Missed", color: "var(--coral)" },
};

export function PastSprints({ sprints }: { sprints: readonly Sprint[] }) {
  const [expanded, setExpanded] = useState<number | null>(null);
  if (sprints.length === 0) return null;
  const newestFirst = sprints.map((sprint, index) => ({ sprint, index })).reverse();
  return (
    <section className="pj-card" data-testid="past-sprints">
      <div className="pj-section-title">
        Past Sprints <span className="pj-count">{sprints.length} completed</span>
      </div>
      {newestFirst.map(({ sprint, index }) => {
        const tasks = asList<SprintTask>(sprint.tasks);
        const { done, total } = progressOf(tasks);
        const rating = RATINGS[asText(sprint.outcomeRating)];
        const start = shownDate(dateField(sprint.startDate));
        const end = shownDate(dateField(sprint.endDate));
        const open = expanded === index;
        const review = sprint.weeklyReview && typeof sprint.weeklyReview === "object" ? sprint.weeklyReview : null;
        return (
          <div key={index} className="pj-past">
            <button type="button" className="pj-past-row" aria-expanded={open} onClick={() => setExpanded(open ? null : index)}>
              <span className="pj-row-text">{asText(sprint.title)}</span>
              {(start || end) && (
                <span className="pj-mono pj-muted">
                  {start || "?"} → {end || "?"}
                </span>
              )}
              <span className="pj-mono pj-muted">
                {done}/{total} tasks
              </span>
              {rating && (
                <span className="pj-badge" style={{ color: rating.color, borderColor: rating.color }}>
                  {rating.label}
                </span>
              )}
              <span className="pj-muted">{open ? "▲" : "▼"}</span>
            </button>
            {open && (
              <div className="pj-past-detail">
                <div className="caps-label">Outcome</div>
                <div>{asText(sprint.outcome) || "—"}</div>
                {tasks.length > 0 && (
                  <>
                    <div className="caps-label">Tasks</div>
                    {tasks.map((task, i) => (
                      <div key={i} className={task.done ? "pj-accent" : "pj-muted"}>
                        {task.done ? "✓" : "○"} {asText(task.text)}
                      </div>
                    ))}
                  </>
                )}
                {asText(review?.blocked) && (
                  <>
                    <div className="caps-label">Friction</div>
                    <div className="pj-pre">{asText(review?.blocked)}</div>
                  </>
                )}
                {asText(review?.changes) && (
                  <>
                    <div className="caps-label">Lessons</div>
                    <div className="pj-pre">{asText(review?.changes)}</div>
                  </>
                )}
              </div>
            )}
          </div>
        );
      })}
    </section>
  );
}
