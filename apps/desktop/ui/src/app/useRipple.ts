import { useEffect } from "react";

/** Adds the press ripple to the nearest enabled button under a pointer press. */
export function addRipple(event: PointerEvent): void {
  const target = event.target as Element | null;
  const button = target?.closest?.("button");
  if (!button || (button as HTMLButtonElement).disabled) return;
  const box = button.getBoundingClientRect();
  const ripple = document.createElement("span");
  ripple.className = "c-ripple";
  ripple.style.left = `${event.clientX - box.left}px`;
  ripple.style.top = `${event.clientY - box.top}px`;
  ripple.addEventListener("animationend", () => ripple.remove());
  button.appendChild(ripple);
}

/** Installs the press ripple on the whole document while the calling component is mounted. */
export function useRipple(): void {
  useEffect(() => {
    document.addEventListener("pointerdown", addRipple);
    return () => document.removeEventListener("pointerdown", addRipple);
  }, []);
}
