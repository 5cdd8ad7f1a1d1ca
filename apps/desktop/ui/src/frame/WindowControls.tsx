import { WIN_CTRL_COLORS, closeMainWindow, minimizeMainWindow, toggleMaximizeMainWindow } from "./windowControls";
import "./frame.css";

/** The three round window buttons: close, minimise, maximise. Used by the picker's bar and the top bar. */
export function WindowControls() {
  return (
    <div className="win-controls" data-no-drag>
      <button
        type="button"
        className="win-ctrl"
        title="Close"
        aria-label="Close"
        style={{ background: WIN_CTRL_COLORS.close }}
        onClick={closeMainWindow}
      />
      <button
        type="button"
        className="win-ctrl"
        title="Minimize"
        aria-label="Minimize"
        style={{ background: WIN_CTRL_COLORS.minimize }}
        onClick={minimizeMainWindow}
      />
      <button
        type="button"
        className="win-ctrl"
        title="Maximize"
        aria-label="Maximize"
        style={{ background: WIN_CTRL_COLORS.maximize }}
        onClick={toggleMaximizeMainWindow}
      />
    </div>
  );
}
