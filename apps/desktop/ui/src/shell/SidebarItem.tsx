import type { LucideIcon } from "lucide-react";

export interface SidebarItemProps {
  icon: LucideIcon;
  label: string;
  count?: number;
  flagCount?: number;
  statusDot?: string;
  statusDotLabel?: string;
  warningBadge?: boolean;
  muted?: boolean;
  active?: boolean;
  tooltip?: string;
  onClick?: () => void;
}

export function SidebarItem(props: SidebarItemProps) {
  const { icon: Icon, label, count, flagCount, statusDot, statusDotLabel, warningBadge, muted, active, tooltip, onClick } =
    props;
  const className = `sidebar-item${active ? " sidebar-item--active" : ""}${muted ? " sidebar-item--muted" : ""}${
    onClick ? "" : " sidebar-item--static"
  }`;
  const content = (
    <>
      <Icon size={14} className="sidebar-item-icon" aria-hidden="true" />
      <span className="sidebar-item-label">{label}</span>
      {statusDot && (
        <span
          className="sidebar-dot"
          style={{ background: statusDot }}
          title={statusDotLabel}
          role="img"
          aria-label={statusDotLabel}
        />
      )}
      {warningBadge && (
        <span className="sidebar-badge sidebar-badge--warning" aria-label="Needs review">
          !
        </span>
      )}
      {flagCount !== undefined && flagCount > 0 && <span className="sidebar-badge sidebar-badge--flag">{flagCount}</span>}
      {count !== undefined && <span className="sidebar-count">{count}</span>}
    </>
  );
  return onClick ? (
    <button type="button" className={className} title={tooltip} onClick={onClick} aria-current={active ? "page" : undefined}>
      {content}
    </button>
  ) : (
    <div className={className} title={tooltip}>
      {content}
    </div>
  );
}
