// "Insight Sparks": every spark with its angle and age, promotable to an idea seed once it meets the criteria.
// Which spark's form is open belongs to the dashboard, so the weekly review can open one and bring it into view.

import { Lightbulb } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { Insight, Spark } from "../vault/formats/types";
import { randomId } from "../vault/io/ids";
import { todayIso } from "../vault/state/dates";
import { sparkAgeWeeks } from "../vault/state/staleItems";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { EMPTY_SPARK_FORM, SEED_FORMATS, canPromoteSpark, ideaFromSpark, sourceInsightOf, type SparkPromoteForm } from "./promote";
import { CheckRow } from "./FormFields";
import { SectionHeading } from "./SectionHeading";
import { countText } from "../widgets/countText";

/** Which spark's promote form is open, and whether it was asked to come into view (a new object each time). */
export interface OpenSpark {
  id: string;
  scroll: boolean;
}

export interface SparksColumnProps {
  open: OpenSpark | null;
  onOpen: (id: string | null) => void;
}

export function SparksColumn({ open, onOpen }: SparksColumnProps) {
  const { vault, saveIdeaNote, deleteSpark } = useVault();
  const [form, setForm] = useState<SparkPromoteForm>(EMPTY_SPARK_FORM);
  const cards = useRef(new Map<string, HTMLElement>());

  // Every opening starts from a cleared form; an opening asked for from elsewhere also scrolls the card into view.
  useEffect(() => {
    setForm(EMPTY_SPARK_FORM);
    if (open?.scroll) cards.current.get(open.id)?.scrollIntoView?.({ block: "center", behavior: "smooth" });
  }, [open]);

  const promote = (spark: Spark, source: Insight | undefined) => {
    saveIdeaNote(ideaFromSpark(spark, form, source, randomId(), todayIso()));
    deleteSpark(spark.id);
    onOpen(null);
  };

  return (
    <section className="content-column" data-testid="sparks">
      <SectionHeading icon={Lightbulb} text={` Insight Sparks (${vault.sparks.length})`} />
      {vault.sparks.length === 0 && <p className="content-empty">No sparks yet.</p>}
      {vault.sparks.map((spark) => {
        const source = sourceInsightOf(spark, vault.insights);
        const isOpen = open?.id === spark.id;
        return (
          <div
            key={spark.id}
            ref={(el) => {
              if (el) cards.current.set(spark.id, el);
              else cards.current.delete(spark.id);
            }}
            className={`content-card content-pipeline-card${spark.flag ? " content-card--flagged" : ""}`}
            data-spark-id={spark.id}
          >
            <SparkCard
              spark={spark}
              source={source}
              isOpen={isOpen}
              onToggle={() => onOpen(isOpen ? null : spark.id)}
              onDelete={() => {
                deleteSpark(spark.id);
                if (isOpen) onOpen(null);
              }}
            />
            {isOpen && (
              <div className="content-promote-form velmora-slide-down">
                <div className="content-promote-title">→ Idea Seed — all 3 criteria</div>
                <CheckRow checked={form.connections} onChange={(connections) => setForm({ ...form, connections })}>
                  3+ explained connections
                  {source && <span className="content-muted"> ({source.links.length} on source insight)</span>}
                </CheckRow>
                <CheckRow checked={form.audienceClear} onChange={(audienceClear) => setForm({ ...form, audienceClear })}>
                  Audience is clear — who specifically benefits
                </CheckRow>
                <input
                  className="content-input"
                  aria-label="Audience"
                  placeholder="Solo creators trying to convert thinking into ventures..."
                  value={form.audience}
                  onChange={(e) => setForm({ ...form, audience: e.target.value })}
                />
                <CheckRow checked={form.formatObvious} onChange={(formatObvious) => setForm({ ...form, formatObvious })}>
                  Format is obvious
                </CheckRow>
                <select className="content-select" aria-label="Format" value={form.format} onChange={(e) => setForm({ ...form, format: e.target.value })}>
                  {SEED_FORMATS.map((f) => (
                    <option key={f.id} value={f.id}>
                      {f.label}
                    </option>
                  ))}
                </select>
                <button type="button" className="content-primary" disabled={!canPromoteSpark(form)} onClick={() => promote(spark, source)}>
                  Promote to Idea Seed →
                </button>
              </div>
            )}
          </div>
        );
      })}
    </section>
  );
}

const AGE_COLOURS = { old: "var(--coral)", ageing: "var(--amber)", fresh: "var(--green)" };
const FLAG_COLOURS: Record<string, string> = { red: "var(--coral)", yellow: "var(--amber)" };

interface SparkCardProps {
  spark: Spark;
  source: Insight | undefined;
  isOpen: boolean;
  onToggle: () => void;
  onDelete: () => void;
}

function SparkCard({ spark, source, isOpen, onToggle, onDelete }: SparkCardProps) {
  const { navigate, saveSpark } = useVault();
  const [angle, setAngle] = useState(spark.angle ?? "");
  useEffect(() => setAngle(spark.angle ?? ""), [spark.angle]);
  const age = sparkAgeWeeks(spark);
  const dot = age >= 4 ? AGE_COLOURS.old : age === 3 ? AGE_COLOURS.ageing : AGE_COLOURS.fresh;
  const metaColour = spark.flag ? FLAG_COLOURS[spark.flag] : undefined;
  return (
    <>
      <div className="content-card-row">
        {source ? (
          <button type="button" className="content-card-title content-title-button" onClick={() => navigate("editor", source as unknown as ActiveNote)}>
            {spark.title}
          </button>
        ) : (
          <span className="content-card-title">{spark.title}</span>
        )}
        <button type="button" className="content-icon-button" aria-label="Delete spark" onClick={onDelete}>
          ×
        </button>
      </div>
      <input
        className="content-input content-input--quiet"
        placeholder="angle: content hypothesis..."
        value={angle}
        onChange={(e) => setAngle(e.target.value)}
        onBlur={() => {
          const trimmed = angle.trim();
          if (trimmed !== (spark.angle ?? "")) saveSpark({ ...spark, angle: trimmed });
        }}
      />
      <div className="content-card-row">
        <span className="content-meta" style={metaColour ? { color: metaColour } : undefined}>
          <span className="content-dot" style={{ background: dot }} /> {age}w
          {source && ` · ${countText(source.links.length, "link")}`}
          {spark.flag && ` · ⚑ ${spark.flag}`}
        </span>
        <button type="button" className="content-link-button" onClick={onToggle}>
          {isOpen ? "Cancel" : "↑ Promote"}
        </button>
      </div>
    </>
  );
}
