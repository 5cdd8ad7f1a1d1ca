import { ChevronDown, ChevronRight } from "lucide-react";
import { type ReactNode, useState } from "react";

export function SidebarSection({ label, defaultOpen = true, children }: { label: string; defaultOpen?: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(defaultOpen);
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <div className="sidebar-section">
      <button type="button" className="sidebar-section-header" aria-expanded={open} onClick={() => setOpen(!open)}>
        <Chevron size={12} aria-hidden="true" />
        <span>{label}</span>
      </button>
      {open && <div className="sidebar-section-body">{children}</div>}
    </div>
  );
}
