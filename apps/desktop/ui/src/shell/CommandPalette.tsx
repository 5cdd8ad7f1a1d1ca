import { useEffect, useMemo, useRef, useState } from "react";
import { useVault } from "../vault/store/VaultProvider";
import { filterPaletteEntries, groupPaletteEntries, paletteEntries } from "./paletteEntries";

export interface CommandPaletteProps {
  onClose: () => void;
  onAction: (action: string) => void;
}

/** The command palette: search notes or run a command. Keys act on the whole window while it is open. */
export function CommandPalette({ onClose, onAction }: CommandPaletteProps) {
  const { vault, noteFiles } = useVault();
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const all = useMemo(() => paletteEntries(vault, noteFiles), [vault, noteFiles]);
  const shown = useMemo(() => filterPaletteEntries(all, query), [all, query]);
  const groups = useMemo(() => groupPaletteEntries(shown), [shown]);
  const ordered = useMemo(() => groups.flatMap((g) => g.entries), [groups]);
  const listRef = useRef<HTMLDivElement>(null);

  const latest = useRef({ ordered, selected, onAction, onClose });
  latest.current = { ordered, selected, onAction, onClose };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { ordered: list, selected: index } = latest.current;
      if (event.key === "ArrowDown") {
        event.preventDefault();
        if (list.length) setSelected(Math.min(index + 1, list.length - 1));
      } else if (event.key === "ArrowUp") {
        event.preventDefault();
        setSelected(Math.max(index - 1, 0));
      } else if (event.key === "Enter") {
        event.preventDefault();
        const entry = list[index];
        if (entry) latest.current.onAction(entry.action);
      } else if (event.key === "Escape") {
        latest.current.onClose();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => {
    listRef.current?.querySelector(".palette-entry--selected")?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);

  let index = -1;
  return (
    <div className="palette-overlay velmora-fade" onMouseDown={onClose} data-testid="command-palette">
      <div className="palette-box velmora-modal" onMouseDown={(e) => e.stopPropagation()} role="dialog" aria-label="Command palette">
        <input
          className="palette-search"
          autoFocus
          placeholder="Search notes or run a command…"
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setSelected(0);
          }}
        />
        <div className="palette-list" ref={listRef}>
          {ordered.length === 0 && <div className="palette-empty">No results</div>}
          {groups.map((group) => (
            <div key={group.group}>
              <div className="palette-group">{group.group}</div>
              {group.entries.map((entry) => {
                index += 1;
                const at = index;
                const Icon = entry.icon;
                return (
                  <div
                    key={entry.id}
                    role="option"
                    aria-selected={at === selected}
                    className={`palette-entry${at === selected ? " palette-entry--selected" : ""}`}
                    onMouseEnter={() => setSelected(at)}
                    onClick={() => onAction(entry.action)}
                  >
                    <Icon size={14} aria-hidden="true" />
                    <span className="palette-entry-label">{entry.label}</span>
                  </div>
                );
              })}
            </div>
          ))}
        </div>
        <div className="palette-footer">
          <span>
            <kbd>↵</kbd> Select
          </span>
          <span>
            <kbd>↑↓</kbd> Navigate
          </span>
          <span>
            <kbd>Esc</kbd> Close
          </span>
        </div>
      </div>
    </div>
  );
}

export default CommandPalette;
