// The system-health panel: the day's maintenance checklist and the eight status indicators.

import { CalendarCheck, ChevronDown, ChevronRight, Inbox } from "lucide-react";
import { useState } from "react";
import { todayIso } from "../vault/state/dates";
import { useVault } from "../vault/store/VaultProvider";
import { clock } from "../clock/clock";
import { HealthDot } from "./CommandCard";
import { MAINTENANCE_ITEMS, readMaintenance, writeMaintenance, type MaintenanceFlags } from "./maintenance";
import { statusIndicators } from "./statusIndicators";

export function SystemHealth() {
  const { vault, noteFiles, navigate } = useVault();
  const [open, setOpen] = useState(false);
  // The checklist belongs to the UTC day on which the view was opened.
  const [day] = useState(() => todayIso(clock.now()));
  const [flags, setFlags] = useState<MaintenanceFlags>(() => readMaintenance(day));
  const ticked = MAINTENANCE_ITEMS.filter((item) => flags[item.key]).length;
  const tone = ticked === 3 ? "green" : ticked > 0 ? "amber" : "muted";

  const tick = (key: keyof MaintenanceFlags, value: boolean) => {
    const next = { ...flags, [key]: value };
    setFlags(next);
    writeMaintenance(day, next);
  };

  return (
    <section className="cc-card cc-health" data-testid="system-health">
      <button type="button" className="cc-fold-header" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
        <span className="cc-fold-title">System Health</span>
        <span className={`cc-maint-count cc-maint-count--${tone}`}>Daily Maintenance {ticked}/3</span>
        <span className="cc-fold-meta">8 indicators</span>
      </button>
      {open && (
        <div className="cc-health-body velmora-slide-down">
          <div className="cc-health-column">
            <h3 className="cc-subheading">Daily Maintenance</h3>
            {MAINTENANCE_ITEMS.map((item) => (
              <label key={item.key} className={`cc-maint-item${flags[item.key] ? " cc-maint-item--done" : ""}`}>
                <input type="checkbox" checked={flags[item.key]} onChange={(e) => tick(item.key, e.target.checked)} />
                <span>{item.label}</span>
              </label>
            ))}
            <div className="cc-health-links">
              <button type="button" className="cc-link" onClick={() => navigate("weekly-review")}>
                <CalendarCheck size={12} aria-hidden="true" /> Weekly Review
              </button>
              <button type="button" className="cc-link" onClick={() => navigate("feed")}>
                <Inbox size={12} aria-hidden="true" /> Inbox
              </button>
            </div>
          </div>
          <div className="cc-health-column">
            <h3 className="cc-subheading">Status Indicators</h3>
            {statusIndicators(vault, clock.now(), noteFiles).map((indicator) => (
              <div key={indicator.key} className="cc-indicator" data-indicator={indicator.key} data-status={indicator.status} title={indicator.detail}>
                <HealthDot status={indicator.status} />
                <span className="cc-indicator-label">{indicator.label}</span>
                <span className="cc-indicator-detail">{indicator.detail}</span>
              </div>
            ))}
          </div>
        </div>
      )}
    </section>
  );
}
