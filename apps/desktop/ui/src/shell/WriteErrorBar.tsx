export function WriteErrorBar({ message, onRetry, onDismiss }: { message: string; onRetry: () => void; onDismiss: () => void }) {
  return (
    <div className="write-error-bar velmora-slide-down" role="alert" data-testid="write-error-bar">
      <span>⚠ {message}</span>
      <button type="button" onClick={onRetry}>
        Retry
      </button>
      <button type="button" onClick={onDismiss}>
        Dismiss
      </button>
    </div>
  );
}
