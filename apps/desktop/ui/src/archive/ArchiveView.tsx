// Everything that was archived, by type: restore an item to its folder under its old id, or delete it for good
// after a confirmation.

import { shownDate } from "../widgets/shownDate";
import { useState } from "react";
import { confirmBox } from "../bridge/windowBridge";
import type { ArchiveRecord } from "../vault/formats/types";
import { useVault } from "../vault/store/VaultProvider";
import {
  archiveCountLine,
  archiveDisplayName,
  archiveFilterChips,
  archiveTypeAccent,
  archiveTypeLabel,
  deleteQuestion,
  isKnownArchiveType,
} from "./archiveEntries";
import "./archive.css";

export function ArchiveView() {
  const { vault, restoreArchivedItem, permanentlyDeleteArchivedItem } = useVault();
  const records = vault.archived;
  const [filter, setFilter] = useState("all");
  const chips = archiveFilterChips(records);
  const shown = filter === "all" ? records : records.filter((r) => String(r.type) === filter);

  const remove = async (record: ArchiveRecord) => {
    const ok = await confirmBox(deleteQuestion(record), "Delete forever", "warning").catch(() => false);
    if (ok) permanentlyDeleteArchivedItem(record.item.id);
  };

  return (
    <div className="archive-view velmora-view" data-testid="archive-view">
      <header className="archive-header">
        <h2 className="view-title">Archive</h2>
        <span className="view-count" data-testid="archive-count">{archiveCountLine(records.length)}</span>
      </header>
      {chips.length > 0 && (
        <div className="archive-chips">
          {chips.map((chip) => (
            <button
              key={chip.type}
              type="button"
              className={`filter-chip archive-chip${filter === chip.type ? " filter-chip--active" : ""}`}
              onClick={() => setFilter(chip.type)}
            >
              {chip.label}
            </button>
          ))}
        </div>
      )}
      {records.length === 0 ? (
        <div className="archive-empty">Archive is empty.</div>
      ) : shown.length === 0 ? (
        <div className="archive-empty">No items match this filter.</div>
      ) : (
        <div className="archive-rows" role="list">
          {shown.map((record, i) => {
            const type = String(record.type);
            return (
              <div key={`${i}:${String(record.item.id)}`} className="archive-row" role="listitem" data-archive-id={String(record.item.id)}>
                <span className="archive-row-type" style={{ color: archiveTypeAccent(type) }}>
                  {archiveTypeLabel(type)}
                </span>
                <span className="archive-row-name">{archiveDisplayName(record)}</span>
                <span className="archive-row-date">{shownDate(record.archivedAt)}</span>
                <button
                  type="button"
                  className="archive-restore"
                  disabled={!isKnownArchiveType(type)}
                  title={isKnownArchiveType(type) ? undefined : "Items of this type cannot be restored"}
                  onClick={() => restoreArchivedItem(record.item.id)}
                >
                  Restore
                </button>
                <button type="button" className="archive-delete" onClick={() => void remove(record)}>
                  Delete
                </button>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

export default ArchiveView;
