import type { KpiTargets, WorkingHours } from "../prefs/localPrefs";
import { SettingsGroup, SettingsRow, SettingsSectionHead, blurOnEnter } from "./SettingsParts";
import { KPI_FIELDS, PIPELINE_STAGES } from "./settingsModel";

export interface WorkflowSectionProps {
  kpi: KpiTargets;
  onKpiChange(kpi: KpiTargets): void;
  /** A target field lost focus: all four are stored. */
  onKpiCommit(): void;
  hours: WorkingHours;
  onHoursChange(hours: WorkingHours): void;
  retention: string;
  onRetentionChange(text: string): void;
  onRetentionCommit(): void;
}

export function WorkflowSection(props: WorkflowSectionProps) {
  const { kpi, hours } = props;
  return (
    <div className="settings-section velmora-view" data-testid="settings-workflow">
      <SettingsSectionHead title="Workflow" description="Daily defaults and targets that drive your Command Center." />
      <SettingsGroup title="Daily KPI Targets">
        <p className="settings-note">These defaults appear in Command Center's KPI table. Actuals are logged daily — targets persist here.</p>
        {KPI_FIELDS.map(({ key, label, hint }) => (
          <SettingsRow key={key} label={label} hint={hint}>
            <input
              type="number"
              min={0}
              className="settings-input settings-input--narrow"
              aria-label={label}
              value={kpi[key]}
              onChange={(e) => props.onKpiChange({ ...kpi, [key]: e.target.value })}
              onKeyDown={blurOnEnter}
              onBlur={props.onKpiCommit}
            />
          </SettingsRow>
        ))}
      </SettingsGroup>
      <SettingsGroup title="Working Hours">
        <p className="settings-note">Your default work window. Used as a reference for time-block scheduling and EOD check-in timing.</p>
        <SettingsRow label="Work starts" hint="When your day begins">
          <input
            type="time"
            className="settings-input"
            aria-label="Work starts"
            value={hours.start}
            onChange={(e) => props.onHoursChange({ ...hours, start: e.target.value })}
          />
        </SettingsRow>
        <SettingsRow label="Work ends" hint="When EOD check-in activates">
          <input
            type="time"
            className="settings-input"
            aria-label="Work ends"
            value={hours.end}
            onChange={(e) => props.onHoursChange({ ...hours, end: e.target.value })}
          />
        </SettingsRow>
      </SettingsGroup>
      <SettingsGroup title="Data Retention">
        <SettingsRow label="Daily log retention" hint="Days to keep daily logs before auto-deletion (default: 30)">
          <input
            type="number"
            min={1}
            max={365}
            className="settings-input settings-input--narrow"
            aria-label="Daily log retention"
            value={props.retention}
            onChange={(e) => props.onRetentionChange(e.target.value)}
            onKeyDown={blurOnEnter}
            onBlur={props.onRetentionCommit}
          />
        </SettingsRow>
      </SettingsGroup>
      <SettingsGroup title="Pipeline Reference">
        <p className="settings-note">How ideas flow through Velmora.</p>
        <ol className="settings-pipeline">
          {PIPELINE_STAGES.map(([stage, name, description]) => (
            <li key={stage} className="settings-pipeline-row">
              <span className="settings-pipeline-stage">{stage}</span>
              <span className="settings-pipeline-name">{name}</span>
              <span className="settings-hint">{description}</span>
            </li>
          ))}
        </ol>
      </SettingsGroup>
    </div>
  );
}
