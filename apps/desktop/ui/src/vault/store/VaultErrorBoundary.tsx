// Confines a rendering failure to the part of the interface below it, with a way to try again.

import { Component, type ErrorInfo, type ReactNode } from "react";

export const MAX_BOUNDARY_RETRIES = 3;

interface Props {
  children?: ReactNode;
  label?: string;
}

interface State {
  error: Error | null;
  retries: number;
}

export class VaultErrorBoundary extends Component<Props, State> {
  state: State = { error: null, retries: 0 };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("Unhandled render error:", error, info.componentStack);
  }

  private retry = () => this.setState((s) => ({ error: null, retries: s.retries + 1 }));

  private reloadApp = () => window.location.reload();

  render() {
    const { error, retries } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="velmora-error-panel" role="alert">
        <h2>{this.props.label ? `Error in ${this.props.label}` : "Something went wrong"}</h2>
        <p>{error.message}</p>
        {retries < MAX_BOUNDARY_RETRIES && (
          <button type="button" onClick={this.retry}>
            Retry
          </button>
        )}
        <button type="button" onClick={this.reloadApp}>
          Reload App
        </button>
      </div>
    );
  }
}
