import { WindowControls } from "./WindowControls";
import { dragRegionHandlers } from "./windowControls";
import "./frame.css";

/** The picker screen's title bar: a drag region across the top with the window controls at its left. */
export function WindowBar() {
  return (
    <div className="window-bar" data-testid="window-bar" {...dragRegionHandlers}>
      <WindowControls />
    </div>
  );
}
