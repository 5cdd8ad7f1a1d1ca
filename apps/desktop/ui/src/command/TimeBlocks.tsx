// The day's time blocks: planned in a small form, ticked off with a click; deep work counts its minutes.

import { useState } from "react";
import type { TimeBlock } from "../vault/state/stateFiles";
import { ZERO_KPI } from "../vault/state/stateFiles";
import { useVault } from "../vault/store/VaultProvider";
import { CommandCard, CommandCardTitle } from "./CommandCard";
import { RemoveButton } from "./ListInput";
import { BLOCK_TYPES, blockTime, toggleBlock } from "./timeBlocks";
import { TimePicker } from "./TimePicker";

export function TimeBlocks() {
  const { vault, updateTimeBlocks, updateTodayFields } = useVault();
  const blocks: TimeBlock[] = vault.today.timeBlocks ?? [];
  const [formOpen, setFormOpen] = useState(false);
  const [start, setStart] = useState("");
  const [end, setEnd] = useState("");
  const [label, setLabel] = useState("");
  const [type, setType] = useState<string>("deep");

  const closeForm = () => {
    setFormOpen(false);
    setStart("");
    setEnd("");
    setLabel("");
    setType("deep");
  };
  const add = () => {
    const time = blockTime(start, end);
    if (time.trim() === "" || label.trim() === "") return;
    updateTimeBlocks([...blocks, { time, label: label.trim(), type, done: false }]);
    closeForm();
  };
  const toggle = (index: number) => {
    const next = toggleBlock(blocks, index, { ...ZERO_KPI, ...vault.today.kpi });
    if (next.kpi) updateTodayFields({ timeBlocks: next.timeBlocks, kpi: next.kpi });
    else updateTimeBlocks(next.timeBlocks);
  };

  const addButton = !formOpen && (
    <button type="button" className="cc-small-button" onClick={() => setFormOpen(true)}>
      + Add
    </button>
  );

  return (
    <CommandCard className="cc-blocks">
      <CommandCardTitle extra={addButton}>Today's Time Blocks</CommandCardTitle>
      {blocks.length === 0 && !formOpen && <p className="cc-empty">No time blocks planned. Add one to structure your day.</p>}
      <div className="cc-block-list" data-testid="time-blocks">
        {blocks.map((block, i) => (
          <div key={i} className={`cc-block cc-block--${block.type}${block.done ? " cc-block--done" : ""}`}>
            <button type="button" className="cc-block-main" aria-pressed={block.done} onClick={() => toggle(i)}>
              <span className="cc-block-type">{block.type}</span>
              {block.done && <span className="cc-block-check">✓</span>}
              <span className="cc-block-time">{block.time}</span>
              <span className="cc-block-label">{block.label}</span>
            </button>
            <RemoveButton label={`Remove ${block.label}`} onClick={() => updateTimeBlocks(blocks.filter((_, j) => j !== i))} />
          </div>
        ))}
      </div>
      {formOpen && (
        <div className="cc-block-form velmora-slide-down" data-testid="time-block-form">
          <div className="cc-block-form-row">
            <TimePicker value={start} onChange={setStart} placeholder="start" />
            <span className="cc-block-dash">–</span>
            <TimePicker value={end} onChange={setEnd} placeholder="end" />
            <select value={type} aria-label="Block type" onChange={(e) => setType(e.target.value)}>
              {BLOCK_TYPES.map((t) => (
                <option key={t.value} value={t.value}>
                  {t.label}
                </option>
              ))}
            </select>
          </div>
          <input
            className="cc-block-label-input"
            placeholder="Block label…"
            aria-label="Block label"
            value={label}
            onChange={(e) => setLabel(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                add();
              }
            }}
          />
          <div className="cc-block-form-actions">
            <button type="button" className="cc-nudge-primary" onClick={add}>
              Add
            </button>
            <button type="button" className="cc-nudge-secondary" onClick={closeForm}>
              Cancel
            </button>
          </div>
        </div>
      )}
    </CommandCard>
  );
}
