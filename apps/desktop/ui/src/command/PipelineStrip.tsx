// The five stages of the pipeline with their counts; each opens its stage's view.

import { Fragment } from "react";
import type { Vault } from "../vault/state/vaultModel";
import type { ActiveNote } from "../vault/store/storeTypes";

type Navigate = (view: string, note?: ActiveNote | null) => void;

interface Stage {
  label: string;
  count: number;
  open: () => void;
}

export function pipelineStages(vault: Vault, navigate: Navigate): Stage[] {
  const active = vault.projects.filter((p) => p.status === "active");
  return [
    { label: "Capture", count: vault.feed.length, open: () => navigate("feed") },
    { label: "Reflect", count: vault.insights.filter((i) => i.status === "raw").length, open: () => navigate("insights") },
    { label: "Synthesize", count: vault.connections.length + vault.ideas.length, open: () => navigate("connections") },
    {
      label: "Execute",
      count: active.length,
      // The project view needs a project: open the first active one, or stay when there is none.
      open: () => {
        if (active.length > 0) navigate("project", active[0] as unknown as ActiveNote);
      },
    },
    { label: "Output", count: vault.content.calendar.length, open: () => navigate("content") },
  ];
}

export function PipelineStrip({ vault, navigate }: { vault: Vault; navigate: Navigate }) {
  return (
    <div className="cc-pipeline" data-testid="pipeline-strip">
      {pipelineStages(vault, navigate).map((stage, i) => (
        <Fragment key={stage.label}>
          {i > 0 && (
            <span className="cc-pipeline-arrow" aria-hidden="true">
              →
            </span>
          )}
          <button type="button" className="cc-stage" title={`Go to ${stage.label}`} onClick={stage.open}>
            <span className="caps-label">{stage.label}</span>
            <span className="cc-stage-count">{stage.count}</span>
          </button>
        </Fragment>
      ))}
    </div>
  );
}
