// Harvest: the week's outcome verdicts, its friction log and its KPI totals from the daily logs.

import type { WeeklyAggregate } from "../vault/state/dailyLogs";
import { KPI_LABELS } from "../vault/state/kpiLabels";
import type { Kpi } from "../vault/state/stateFiles";
import { shownDate } from "../widgets/shownDate";


/** Fewer logged days than this and the totals carry a warning. */
const FULL_WEEK_DAYS = 5;

export interface HarvestProps {
  goal: string | undefined;
  aggregate: WeeklyAggregate | null;
  totals: Record<keyof Kpi, string>;
  onTotalChange: (key: keyof Kpi, text: string) => void;
}

export function HarvestStep({ goal, aggregate, totals, onTotalChange }: HarvestProps) {
  const friction = aggregate?.eodSummary.filter((entry) => typeof entry.improve === "string" && entry.improve.trim() !== "") ?? [];
  return (
    <div className="wr-step" data-step="Harvest">
      <p className="wr-intro">Review your KPIs for the week, auto-calculated from daily logs. Adjust if needed.</p>
      {goal && (
        <p className="wr-goal">
          This week's goal: <strong>{goal}</strong>
        </p>
      )}
      {aggregate && (
        <>
          {aggregate.daysLogged < FULL_WEEK_DAYS && (
            <p className="wr-warning" data-testid="harvest-warning">
              Only {aggregate.daysLogged} of 7 days had a logged check-in. KPI totals may be incomplete.
            </p>
          )}
          <p className="wr-outcomes" data-testid="harvest-outcomes">
            Outcome: {aggregate.outcomeHits} hit / {aggregate.outcomePartials} partial / {aggregate.outcomeMisses} miss across{" "}
            {aggregate.daysLogged} days logged
          </p>
          {friction.length > 0 && (
            <div className="wr-friction">
              <h3 className="wr-subheading">Friction log (improve responses)</h3>
              <ul>
                {friction.map((entry) => (
                  <li key={entry.date}>
                    <span className="wr-friction-date">{shownDate(entry.date)}</span> {entry.improve}
                  </li>
                ))}
              </ul>
            </div>
          )}
        </>
      )}
      <table className="cc-table wr-metrics" data-testid="harvest-table">
        <thead>
          <tr>
            <th>Metric</th>
            <th>Actual (editable)</th>
          </tr>
        </thead>
        <tbody>
          {KPI_LABELS.map(({ key, label }) => (
            <tr key={key} data-metric={key}>
              <td>{label}</td>
              <td>
                <input aria-label={label} value={totals[key]} onChange={(e) => onTotalChange(key, e.target.value)} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
