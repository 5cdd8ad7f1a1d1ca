// A calendar entry's status, drawn with its icon and label; a click advances it.

import { statusStyle } from "./statuses";

export interface StatusButtonProps {
  status: string;
  onAdvance: () => void;
  title?: string;
  /** The editor draws "Published" in green. */
  publishedGreen?: boolean;
}

export function StatusButton({ status, onAdvance, title, publishedGreen = false }: StatusButtonProps) {
  const style = statusStyle(status);
  const colour = publishedGreen && status === "published" ? "var(--green)" : style.colour;
  return (
    <button
      type="button"
      className="content-status"
      title={title}
      style={{ color: colour }}
      data-status={status}
      onClick={(event) => {
        event.stopPropagation();
        onAdvance();
      }}
    >
      <span aria-hidden="true">{style.icon}</span> {style.label}
    </button>
  );
}

/** The legend of every status, in their listed order. */
export function StatusLegend({ statuses }: { statuses: readonly { id: string; icon: string; colour: string; label: string }[] }) {
  return (
    <span className="content-legend">
      {statuses.map((s) => (
        <span key={s.id} className="content-legend-item" style={{ color: s.colour }}>
          {s.icon} <span className="content-legend-label">{s.label}</span>
        </span>
      ))}
    </span>
  );
}
