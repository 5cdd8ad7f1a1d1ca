// The day's KPIs: targets kept per installation (shared with Settings), actuals stored in the day record.

import { ChevronDown, ChevronUp } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { readKpiTargets, writeKpiTargets, type KpiTargets } from "../prefs/localPrefs";
import { useVault } from "../vault/store/VaultProvider";
import { CommandCard, CommandCardTitle } from "./CommandCard";
import type { Kpi } from "../vault/state/stateFiles";
import { KPI_ROWS, kpiFromTexts, kpiTexts } from "./kpiRows";

export function DailyKpis() {
  const { vault, updateTodayKpi } = useVault();
  const [open, setOpen] = useState(true);
  const [targets, setTargets] = useState<KpiTargets>(readKpiTargets);
  const kpi = vault.today.kpi;
  const kpiKey = JSON.stringify(kpi ?? null);
  const [actuals, setActuals] = useState(() => kpiTexts(kpi));
  // The actual fields typed in and not left yet: what the user is typing is theirs until they leave the field.
  const editing = useRef(new Set<keyof Kpi>());

  // A new stored value (an action elsewhere, a reload, the write of a field just left) replaces what the other
  // fields show.
  useEffect(() => {
    const stored = kpiTexts(kpi);
    setActuals((shown) => {
      const next = { ...stored };
      for (const key of editing.current) next[key] = shown[key];
      return next;
    });
  }, [kpiKey]);

  // Targets are stored as typed, so a target cleared or typed stays so whatever redraws the view (or the page).
  const typeTarget = (key: keyof KpiTargets, text: string) => {
    const next = { ...targets, [key]: text };
    setTargets(next);
    writeKpiTargets(next);
  };

  const fold = (
    <button
      type="button"
      className="cc-fold"
      title={open ? "Collapse" : "Expand"}
      aria-label={open ? "Collapse" : "Expand"}
      onClick={() => setOpen(!open)}
    >
      {open ? <ChevronUp size={14} aria-hidden="true" /> : <ChevronDown size={14} aria-hidden="true" />}
    </button>
  );

  return (
    <CommandCard className="cc-kpis">
      <CommandCardTitle extra={fold}>Daily KPIs</CommandCardTitle>
      {open && (
        <table className="cc-table" data-testid="kpi-table">
          <thead>
            <tr>
              <th>KPI</th>
              <th>Target</th>
              <th>Actual</th>
            </tr>
          </thead>
          <tbody>
            {KPI_ROWS.map(({ key, label }) => (
              <tr key={key} data-kpi={key}>
                <td>{label}</td>
                <td>
                  <input
                    className="cc-kpi-target"
                    aria-label={`${label} target`}
                    value={targets[key]}
                    onChange={(e) => typeTarget(key, e.target.value)}
                    onBlur={() => writeKpiTargets(targets)}
                  />
                </td>
                <td>
                  <input
                    className="cc-kpi-actual"
                    aria-label={`${label} actual`}
                    placeholder="—"
                    value={actuals[key]}
                    onChange={(e) => {
                      editing.current.add(key);
                      setActuals({ ...actuals, [key]: e.target.value });
                    }}
                    onBlur={() => {
                      editing.current.delete(key);
                      const next = kpiFromTexts(actuals);
                      setActuals(kpiTexts(next));
                      updateTodayKpi(next);
                    }}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </CommandCard>
  );
}
