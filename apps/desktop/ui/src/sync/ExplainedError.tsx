// A host's error text where a screen shows it: unchanged, and, when it is a sync error whose cause the interface
// knows (a missing bucket, refused credentials, another vault's bucket, …), what it means and what to do above it.
// Other texts (pairing's, a locked key's) stand alone.

import { describeSyncError } from "./friendlySyncError";

export interface ExplainedErrorProps {
  error: string;
  className: string;
  testId?: string;
}

export function ExplainedError({ error, className, testId }: ExplainedErrorProps) {
  const help = describeSyncError(error);
  if (help.instruction === null) {
    return (
      <div className={className} data-testid={testId} role="alert">
        {error}
      </div>
    );
  }
  return (
    <div className={`${className} explained-error`} data-testid={testId} role="alert">
      <div className="explained-error-message">{help.message}</div>
      <div className="explained-error-instruction">{help.instruction}</div>
      <div className="explained-error-detail">{error}</div>
    </div>
  );
}
