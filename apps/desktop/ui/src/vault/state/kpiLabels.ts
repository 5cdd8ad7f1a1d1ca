// What the interface calls the day's four KPIs, in the order it lists them: the command center's table and the
// weekly review's totals name them alike.

import type { Kpi } from "./stateFiles";

export const KPI_LABELS: readonly { key: keyof Kpi; label: string }[] = [
  { key: "tasks", label: "Tasks" },
  { key: "focusMin", label: "Focus min" },
  { key: "notesProcessed", label: "Notes proc." },
  { key: "insights", label: "Insights" },
];
