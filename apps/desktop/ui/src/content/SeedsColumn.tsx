// "Idea Seeds": ideas at the seed stage, each promotable to a big idea thesis once it meets the criteria.

import { Sprout } from "lucide-react";
import { useState } from "react";
import type { Idea } from "../vault/formats/types";
import { randomId } from "../vault/io/ids";
import { todayIso } from "../vault/state/dates";
import { useVault } from "../vault/store/VaultProvider";
import { bigIdeaFromSeed, canPromoteSeed, promotedSeed, seedFormFor, type SeedPromoteForm } from "./promote";
import { CheckRow, LabelledInput } from "./FormFields";
import { SectionHeading } from "./SectionHeading";

export function SeedsColumn() {
  const { vault, navigate, saveBigIdeaNote, saveIdeaNote } = useVault();
  const seeds = vault.ideas.filter((idea) => idea.pipelineStage === "idea_seed");
  const [open, setOpen] = useState<{ id: string; form: SeedPromoteForm } | null>(null);

  const promote = (seed: Idea, form: SeedPromoteForm) => {
    saveBigIdeaNote(bigIdeaFromSeed(seed, form, randomId(), todayIso()));
    saveIdeaNote(promotedSeed(seed));
    setOpen(null);
  };

  return (
    <section className="content-column" data-testid="seeds">
      <SectionHeading icon={Sprout} text={` Idea Seeds (${seeds.length}/15)`} />
      {seeds.length === 0 && <p className="content-empty">No seeds yet.</p>}
      {seeds.map((seed) => {
        const form = open?.id === seed.id ? open.form : null;
        const change = (patch: Partial<SeedPromoteForm>) => form && setOpen({ id: seed.id, form: { ...form, ...patch } });
        return (
          <div key={seed.id} className="content-card content-pipeline-card" data-seed-id={seed.id}>
            <button type="button" className="content-card-title content-title-button" onClick={() => navigate("idea-editor", seed)}>
              {seed.title}
            </button>
            <div className="content-card-row">
              <span className="content-meta">{seed.formatTarget === "none" || !seed.formatTarget ? "—" : seed.formatTarget}</span>
              <button type="button" className="content-link-button" onClick={() => setOpen(form ? null : { id: seed.id, form: seedFormFor(seed) })}>
                {form ? "Cancel" : "↑ Promote"}
              </button>
            </div>
            {form && (
              <div className="content-promote-form velmora-slide-down">
                <div className="content-promote-title">→ Big Idea Thesis — all 3 criteria</div>
                <CheckRow checked={form.published} onChange={(published) => change({ published })}>
                  Published 2+ resonant pieces — name them
                </CheckRow>
                <input
                  className="content-input"
                  aria-label="Resonant pieces"
                  placeholder="Newsletter — Why Systems Beat Willpower, Thread — ..."
                  value={form.pieces}
                  onChange={(e) => change({ pieces: e.target.value })}
                />
                <CheckRow checked={form.worldview} onChange={(worldview) => change({ worldview })}>
                  Worldview-level claim — not a tip, a perspective on the entire area
                </CheckRow>
                <LabelledInput
                  label="Audience — who this thesis is for + what changes when they internalize it"
                  field="thesis-audience"
                  placeholder="Solo creators who..."
                  value={form.audience}
                  onChange={(audience) => change({ audience })}
                />
                <button type="button" className="content-primary" disabled={!canPromoteSeed(form)} onClick={() => promote(seed, form)}>
                  Promote to Big Idea Thesis →
                </button>
              </div>
            )}
          </div>
        );
      })}
    </section>
  );
}
