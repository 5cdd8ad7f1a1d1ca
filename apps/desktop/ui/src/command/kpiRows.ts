// The daily KPI table: its rows and how an actual's text becomes a number.

import type { KpiTargets } from "../prefs/localPrefs";
import { KPI_LABELS } from "../vault/state/kpiLabels";
import type { Kpi } from "../vault/state/stateFiles";

export const KPI_ROWS: readonly { key: keyof Kpi & keyof KpiTargets; label: string }[] = KPI_LABELS;

/** The whole number an actual's text starts with; 0 when it reads none or a negative one. */
export function parseKpiActual(text: string): number {
  const n = parseInt(text.trim(), 10);
  return Number.isNaN(n) || n < 0 ? 0 : n;
}

/** The text an actual field shows: the stored number when above 0, else empty. */
export function kpiActualText(value: unknown): string {
  return typeof value === "number" && value > 0 ? String(value) : "";
}

export function kpiFromTexts(texts: Record<keyof Kpi, string>): Kpi {
  return {
    tasks: parseKpiActual(texts.tasks),
    focusMin: parseKpiActual(texts.focusMin),
    notesProcessed: parseKpiActual(texts.notesProcessed),
    insights: parseKpiActual(texts.insights),
  };
}

export function kpiTexts(kpi: Partial<Kpi> | undefined): Record<keyof Kpi, string> {
  return {
    tasks: kpiActualText(kpi?.tasks),
    focusMin: kpiActualText(kpi?.focusMin),
    notesProcessed: kpiActualText(kpi?.notesProcessed),
    insights: kpiActualText(kpi?.insights),
  };
}
