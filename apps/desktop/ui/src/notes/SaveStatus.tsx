// Whether what an editor shows is in its file: "Unsaved…" while the draft differs, else "Auto-saved".

export function SaveStatus({ dirty }: { dirty: boolean }) {
  return (
    <span className={`k-save-status${dirty ? " k-save-status--dirty" : ""}`} data-testid="save-status">
      {dirty ? "Unsaved…" : "Auto-saved"}
    </span>
  );
}
