import { Component, type ErrorInfo, type ReactNode } from "react";
import { VAULT_PATH_KEY, removePref } from "../prefs/localPrefs";
import "./app.css";

interface State {
  error: Error | null;
}

/** The root error screen: any render error below it replaces the window's content. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: Error): State {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error("Unexpected error:", error, info.componentStack);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="root-error" role="alert">
        <h1>Unexpected error</h1>
        <p className="root-error-message">{error.message}</p>
        <div className="root-error-actions">
          <button type="button" className="btn btn-primary" onClick={() => window.location.reload()}>
            Retry
          </button>
          <button
            type="button"
            className="btn btn-outline"
            onClick={() => {
              removePref(VAULT_PATH_KEY);
              window.location.reload();
            }}
          >
            Choose different vault
          </button>
        </div>
      </div>
    );
  }
}
