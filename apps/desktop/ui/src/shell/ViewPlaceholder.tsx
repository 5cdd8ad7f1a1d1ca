import { VIEW_LABELS } from "./views";

/** Stands in for a view whose screen is not in the program yet, so every view id can be navigated to. */
export function ViewPlaceholder({ view }: { view: string }) {
  return (
    <div className="shell-centred velmora-view" data-testid="view-placeholder" data-view={view}>
      <div className="view-placeholder">
        <h2>{VIEW_LABELS[view] ?? "Settings"}</h2>
        <p>This view is not available yet.</p>
      </div>
    </div>
  );
}

export default ViewPlaceholder;
