export function UnsavedChangesDialog({ message, onStay, onLeave }: { message: string; onStay: () => void; onLeave: () => void }) {
  return (
    <div className="shell-overlay unsaved-overlay velmora-fade">
      <div className="unsaved-box velmora-modal" role="alertdialog" aria-labelledby="unsaved-title" data-testid="unsaved-dialog">
        <h2 id="unsaved-title">Unsaved changes</h2>
        <p>{message}</p>
        <div className="unsaved-actions">
          <button type="button" className="btn btn-outline" onClick={onStay} autoFocus>
            Stay
          </button>
          <button type="button" className="btn btn-danger" onClick={onLeave}>
            Leave anyway
          </button>
        </div>
      </div>
    </div>
  );
}
