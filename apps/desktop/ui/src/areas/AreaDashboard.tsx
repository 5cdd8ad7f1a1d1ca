// The view "area": one area of responsibility with its purpose, projects, health and monthly review, standards,
// observations, resources and open questions. Every change saves the area, which also restarts its review cycle.

import { shownDate } from "../widgets/shownDate";
import { Calendar } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { clock } from "../clock/clock";
import { healthColour } from "../theme/healthColours";
import { asList, asText } from "../vault/formats/fields";
import type { Area, Project } from "../vault/formats/types";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { reviewOverdue } from "../vault/state/areaReview";
import { daysSinceReview, healthStatusLine, reviewCycle } from "./areaReview";
import type { AreaResource } from "./areaResources";
import { ResourceList } from "./ResourceList";
import { TextList } from "./TextList";
import "../projects/projects.css";
import "./areas.css";

const HEALTH = ["green", "amber", "red"] as const;
type Health = (typeof HEALTH)[number];

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);
const healthOf = (status: unknown): Health => (status === "amber" || status === "red" ? status : "green");

export function AreaDashboard() {
  const { vault, activeNote } = useVault();
  const area = vault.areas.find((a) => a.id === activeNote?.id);
  if (!area) return null;
  return <AreaPage key={area.id} area={area} />;
}

interface Copies {
  purpose: string;
  standards: string[];
  observations: string[];
  resources: AreaResource[];
  openQuestions: string[];
}

const copiesOf = (area: Area): Copies => ({
  purpose: asText(area.purpose),
  standards: asList<string>(area.standards),
  observations: asList<string>(area.observations),
  resources: asList<AreaResource>(area.resources).filter((r) => r && typeof r === "object"),
  openQuestions: asList<string>(area.openQuestions),
});

function AreaPage({ area }: { area: Area }) {
  const { vault, navigate, saveArea, archiveArea, markInsightUsed } = useVault();
  const [copies, setCopies] = useState<Copies>(() => copiesOf(area));
  const [editingPurpose, setEditingPurpose] = useState(false);
  const [reviewing, setReviewing] = useState(false);
  const [choice, setChoice] = useState<Health>(healthOf(area.status));
  const edited = useRef(false);
  const shown = useRef(area);

  useEffect(() => {
    // A reload that brings the same content (a file poll, a sync) changes nothing on the page.
    const same = shown.current === area || JSON.stringify(shown.current) === JSON.stringify(area);
    shown.current = area;
    if (same || edited.current) return;
    // A field or review the user opened stays open: the store reloads after every save, and a reload that closed
    // it would take the field away between the click and the first key.
    setCopies(copiesOf(area));
    if (!reviewing) setChoice(healthOf(area.status));
  }, [area, reviewing]);

  const save = (changes: Partial<Area>) => {
    edited.current = false;
    const record: Area = { ...area, purpose: copies.purpose, standards: copies.standards, ...changes };
    saveArea(record);
    navigate("area", record as unknown as ActiveNote);
  };

  const days = daysSinceReview(area, clock.now());
  const cycle = reviewCycle(days);
  const health = healthOf(area.status);
  const projects = vault.projects.filter((p) => asList<string>(area.activeProjects).includes(p.id));

  const openReview = () => {
    setChoice(health);
    setReviewing(true);
  };

  return (
    <div className="pj-page velmora-view" data-testid="area-dashboard">
      {reviewOverdue(days) && !reviewing && (
        <div className="ar-banner" data-testid="overdue-banner">
          <Calendar size={14} aria-hidden />
          <span>
            This area hasn't been reviewed in <strong>{days} days</strong>.
          </span>
          <button type="button" className="pj-btn" onClick={openReview}>
            Run monthly review
          </button>
        </div>
      )}

      <header className="pj-header">
        <div>
          <div className="pj-kicker">Area Dashboard</div>
          <h1 className="pj-title">{asText(area.name)}</h1>
          <div className="pj-muted">Last reviewed: {shownDate(area.lastReviewed)}</div>
        </div>
        <div className="pj-header-actions">
          <span className="ar-dot ar-dot-10" style={{ background: healthColour(health) }} />
          <span>{capitalised(health)}</span>
          <button type="button" className="pj-btn" onClick={() => archiveArea(area.id)}>
            Archive
          </button>
          <button type="button" className="pj-btn pj-btn-ghost" onClick={() => navigate("command")}>
            ← Back
          </button>
        </div>
      </header>

      <PurposeField
        value={copies.purpose}
        stored={asText(area.purpose)}
        open={editingPurpose}
        onOpen={() => setEditingPurpose(true)}
        onType={(purpose) => {
          edited.current = true;
          setCopies((c) => ({ ...c, purpose }));
        }}
        onCommit={(purpose) => {
          setEditingPurpose(false);
          setCopies((c) => ({ ...c, purpose }));
          save({ purpose });
        }}
        onCancel={() => {
          edited.current = false;
          setEditingPurpose(false);
          setCopies((c) => ({ ...c, purpose: asText(area.purpose) }));
        }}
      />

      <div className="pj-columns">
        <section className="pj-card" data-testid="area-projects">
          <div className="pj-section-title">Active Projects ({projects.length})</div>
          {projects.length === 0 && <div className="pj-empty">No active projects.</div>}
          {projects.map((project) => (
            <ProjectCard key={project.id} project={project} onOpen={() => navigate("project", project as unknown as ActiveNote)} />
          ))}
        </section>

        <section className="pj-card" data-testid="area-health">
          <div className="pj-section-title">Area Health</div>
          {reviewing ? (
            <div className="pj-stack">
              <div>Set health for this review:</div>
              <div className="pj-inline">
                {HEALTH.map((h) => (
                  <button
                    key={h}
                    type="button"
                    className={`ar-health${choice === h ? " ar-health--on" : ""}`}
                    style={{ borderColor: choice === h ? healthColour(h) : undefined }}
                    aria-pressed={choice === h}
                    onClick={() => setChoice(h)}
                  >
                    <span className="ar-dot" style={{ background: healthColour(h) }} /> {h}
                  </button>
                ))}
              </div>
              <div className="pj-inline">
                <button
                  type="button"
                  className="pj-btn pj-btn-primary"
                  onClick={() => {
                    setReviewing(false);
                    save({ status: choice });
                  }}
                >
                  Complete Review
                </button>
                <button type="button" className="pj-btn pj-btn-ghost" onClick={() => setReviewing(false)}>
                  Cancel
                </button>
              </div>
            </div>
          ) : (
            <div className="pj-stack">
              <div className="pj-inline">
                <span className="ar-dot ar-dot-12" style={{ background: healthColour(health) }} />
                <strong>{capitalised(health)}</strong>
              </div>
              <div className="pj-inline ar-spread">
                <span className="caps-label">Review cycle</span>
                <span className="pj-mono" data-testid="review-days">
                  {days} / 30 days
                </span>
              </div>
              <div className="pj-bar pj-bar-5">
                <div className="pj-bar-fill" style={{ width: `${cycle.percent}%`, background: cycle.color }} />
              </div>
              <div className="pj-muted" data-testid="health-status">
                {healthStatusLine(area.status, area.lastReviewed)}
              </div>
              <button type="button" className="pj-btn" onClick={openReview}>
                Monthly Review
              </button>
            </div>
          )}
        </section>
      </div>

      <TextList
        title="Standards — minimum viable effort"
        mark="•"
        empty="No standards set."
        placeholder="Add standard…"
        items={copies.standards}
        onChange={(standards) => {
          setCopies((c) => ({ ...c, standards }));
          save({ standards });
        }}
      />

      <section className="ar-notes">
        <div className="pj-section-title ar-notes-title">Notes &amp; Insights</div>
        <div className="pj-columns">
          <TextList
            title="Observations"
            hint="Rules, decisions already made, things not to rethink."
            mark="—"
            empty="No observations yet."
            placeholder="Add observation…"
            items={copies.observations}
            onChange={(observations) => {
              setCopies((c) => ({ ...c, observations }));
              save({ observations });
            }}
          />
          <ResourceList
            resources={copies.resources}
            onChange={(resources) => {
              setCopies((c) => ({ ...c, resources }));
              save({ resources });
            }}
            onUseInsight={markInsightUsed}
          />
          <TextList
            title="Open Questions / Exploration"
            hint="Things you're unsure about, curious about, or want to think through."
            mark="?"
            empty="No open questions yet."
            placeholder="Add a question or thing to explore…"
            items={copies.openQuestions}
            onChange={(openQuestions) => {
              setCopies((c) => ({ ...c, openQuestions }));
              save({ openQuestions });
            }}
          />
        </div>
      </section>
    </div>
  );
}

function ProjectCard({ project, onOpen }: { project: Project; onOpen: () => void }) {
  const sprint = project.sprint && typeof project.sprint === "object" ? project.sprint : null;
  const progress = typeof sprint?.progress === "number" ? Math.max(0, Math.min(100, sprint.progress)) : 0;
  return (
    <button type="button" className="ar-project" onClick={onOpen}>
      <span className="ar-project-title">{asText(project.title)}</span>
      {asText(sprint?.outcome) && <span className="pj-muted">{asText(sprint?.outcome)}</span>}
      <span className="pj-bar ar-bar-3">
        <span className="pj-bar-fill" style={{ width: `${progress}%`, background: "var(--accent-project)" }} />
      </span>
    </button>
  );
}

/** The purpose line; a click opens a field that saves on Enter or when left, and Escape abandons. */
function PurposeField(props: {
  value: string;
  stored: string;
  open: boolean;
  onOpen: () => void;
  onType: (text: string) => void;
  onCommit: (text: string) => void;
  onCancel: () => void;
}) {
  // Closing the field (Enter, Escape) must not save a second time when it then loses focus.
  const done = useRef(false);
  if (!props.open) {
    return (
      <section className="pj-card">
        <div className="pj-section-title">Purpose</div>
        <button
          type="button"
          className="ar-purpose"
          onClick={() => {
            done.current = false;
            props.onOpen();
          }}
        >
          {props.stored.trim() ? `"${props.stored.trim()}"` : <span className="pj-muted">Click to add purpose…</span>}
        </button>
      </section>
    );
  }
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) props.onCommit(props.value);
    else props.onCancel();
  };
  return (
    <section className="pj-card">
      <div className="pj-section-title">Purpose</div>
      <textarea
        className="pj-input"
        rows={2}
        autoFocus
        aria-label="Purpose"
        placeholder="Why does this area exist? What does it protect or produce?"
        value={props.value}
        onChange={(e) => props.onType(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.shiftKey) {
            e.preventDefault();
            finish(true);
          } else if (e.key === "Escape") {
            e.preventDefault();
            finish(false);
          }
        }}
        onBlur={() => finish(true)}
      />
    </section>
  );
}

export default AreaDashboard;
