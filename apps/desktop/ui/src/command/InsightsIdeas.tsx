// Recent insights, the idea incubator and the open questions.

import type { ActiveNote } from "../vault/store/storeTypes";
import { randomId } from "../vault/io/ids";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import { clock } from "../clock/clock";
import { CommandCard, CommandCardTitle } from "./CommandCard";
import { ListInput, RemovableList } from "./ListInput";
import { incubatorNeedsAction, newIncubatorIdea, recentWeekInsights } from "./lists";

export function InsightsIdeas() {
  const { vault, navigate, updateIdeaIncubator, updateOpenQuestions } = useVault();
  const label = useNoteLabel();
  const now = clock.now();
  const recent = recentWeekInsights(vault.insights, now);
  const incubator = vault.ideaIncubator;
  const questions = vault.openQuestions;
  return (
    <CommandCard className="cc-insights">
      <CommandCardTitle>Insights &amp; Ideas</CommandCardTitle>
      <h3 className="cc-subheading">Recent Insights</h3>
      {recent.length === 0 && <p className="cc-empty">No insights yet.</p>}
      {recent.map((insight) => (
        <button
          type="button"
          key={insight.id}
          className="cc-row-button"
          onClick={() => navigate("editor", insight as unknown as ActiveNote)}
        >
          <span className="cc-row-text">{label("insight", insight)}</span>
        </button>
      ))}

      <h3 className="cc-subheading">Idea Incubator</h3>
      <RemovableList
        items={incubator}
        testId="incubator"
        text={(idea) => String(idea.text ?? "")}
        badge={(idea) =>
          incubatorNeedsAction(idea, now) && (
            <span className="cc-badge cc-badge--amber" title="Sitting for 30+ days — act or delete">
              30d+
            </span>
          )
        }
        onRemove={(i) => updateIdeaIncubator(incubator.filter((_, j) => j !== i))}
      />
      <ListInput
        placeholder="Add idea to incubate…"
        addLabel="Add idea to incubate"
        onAdd={(text) => updateIdeaIncubator([...incubator, newIncubatorIdea(randomId(), text, clock.now())])}
      />

      <h3 className="cc-subheading">Open Questions</h3>
      {questions.length === 0 && <p className="cc-empty">No open questions yet.</p>}
      <RemovableList
        items={questions}
        testId="open-questions"
        text={(question) => String(question)}
        prefix={
          <span className="cc-question-mark" aria-hidden="true">
            ?
          </span>
        }
        onRemove={(i) => updateOpenQuestions(questions.filter((_, j) => j !== i))}
      />
      <ListInput
        placeholder="Add open question…"
        addLabel="Add open question"
        onAdd={(text) => updateOpenQuestions([...questions, text])}
      />
    </CommandCard>
  );
}
