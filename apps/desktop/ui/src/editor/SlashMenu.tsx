import { useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { SlashItem } from "./slashItems";

export const SLASH_MENU_WIDTH = 220;

export interface SlashMenuState {
  open: boolean;
  items: SlashItem[];
  anchorTop: number;
  anchorBottom: number;
  left: number;
  selectedIdx: number;
  command: ((item: SlashItem) => void) | null;
}

export const CLOSED_SLASH_MENU: SlashMenuState = {
  open: false,
  items: [],
  anchorTop: 0,
  anchorBottom: 0,
  left: 0,
  selectedIdx: 0,
  command: null,
};

/** Where the menu goes once measured: below the caret unless it would leave the window, then above it. */
export function placeSlashMenu(
  menu: Pick<SlashMenuState, "anchorTop" | "anchorBottom" | "left">,
  size: { width: number; height: number },
  viewport: { width: number; height: number },
): { top: number; left: number } {
  let top = menu.anchorBottom + 4;
  if (top + size.height > viewport.height) top = Math.max(4, menu.anchorTop - size.height - 4);
  return { top, left: Math.min(menu.left, viewport.width - size.width - 8) };
}

/** The slash menu, drawn in the page's top layer while open with at least one item. */
export function SlashMenu({ state }: { state: SlashMenuState }) {
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ top: state.anchorBottom + 4, left: state.left });

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const box = el.getBoundingClientRect();
    setPosition(
      placeSlashMenu(state, { width: box.width, height: box.height }, { width: window.innerWidth, height: window.innerHeight }),
    );
  }, [state]);

  useLayoutEffect(() => {
    ref.current?.querySelector(".rich-slash-item--active")?.scrollIntoView?.({ block: "nearest" });
  }, [state.selectedIdx]);

  if (!state.open || state.items.length === 0) return null;
  return createPortal(
    <div
      ref={ref}
      className="rich-slash-menu velmora-fade"
      role="listbox"
      style={{ top: position.top, left: position.left }}
      onMouseDown={(event) => event.preventDefault()}
    >
      {state.items.map((item, index) => {
        const Icon = item.icon;
        return (
          <div
            key={item.title}
            role="option"
            aria-selected={index === state.selectedIdx}
            className={`rich-slash-item${index === state.selectedIdx ? " rich-slash-item--active" : ""}`}
            onMouseDown={(event) => {
              event.preventDefault();
              state.command?.(item);
            }}
          >
            <span className="rich-slash-icon">
              <Icon size={15} />
            </span>
            <span className="rich-slash-text">
              <span className="rich-slash-title">{item.title}</span>
              <span className="rich-slash-desc">{item.description}</span>
            </span>
          </div>
        );
      })}
    </div>,
    document.body,
  );
}
