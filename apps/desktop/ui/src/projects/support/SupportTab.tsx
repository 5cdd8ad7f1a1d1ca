// The tab "Support & Review": the knowledge the project uses, and its research and ideas logs.

import type { ProjectEditing } from "../useProjectEditing";
import { DatedLog } from "./DatedLog";
import { KnowledgeSection } from "./KnowledgeSection";
import "./support.css";

export function SupportTab({ editing }: { editing: ProjectEditing }) {
  return (
    <div className="pj-tab-body">
      <KnowledgeSection editing={editing} />
      <div className="pj-columns">
        <DatedLog
          editing={editing}
          field="researchLog"
          title="Research Notes"
          hint="Active findings generated while working on this project. Raw and unpolished."
          placeholder="Patterns noticed · findings from sources · data points…"
        />
        <DatedLog
          editing={editing}
          field="ideasLog"
          title="Ideas / Inputs"
          hint="How will you make this thing? Generate freely — quantity now, filtering later."
          placeholder="Different approaches · format options · structural ideas · angles to try…"
        />
      </div>
    </div>
  );
}
