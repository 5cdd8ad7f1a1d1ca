// The command center's building blocks: a bordered card with its heading, the health dot and the progress bar that
// the project cards share with the weekly review.

import type { CSSProperties, ReactNode } from "react";
import { healthColour } from "../theme/healthColours";

export function CommandCard({ children, style, className }: { children: ReactNode; style?: CSSProperties; className?: string }) {
  return (
    <section className={`cc-card${className ? ` ${className}` : ""}`} style={style}>
      {children}
    </section>
  );
}

export function CommandCardTitle({ children, extra }: { children: ReactNode; extra?: ReactNode }) {
  return (
    <div className="cc-card-title">
      <h2>{children}</h2>
      {extra}
    </div>
  );
}

export function HealthDot({ status }: { status: string | undefined }) {
  return <span className="cc-health-dot" data-status={status} style={{ background: healthColour(status) }} aria-hidden="true" />;
}

/** A project's sprint progress: coral when its health is red, amber when amber, the project accent otherwise. */
export function ProgressBar({ progress, health }: { progress: unknown; health: string | undefined }) {
  const percent = typeof progress === "number" && Number.isFinite(progress) ? Math.min(100, Math.max(0, progress)) : 0;
  const colour = health === "red" || health === "amber" ? healthColour(health) : "var(--accent-project)";
  return (
    <div className="cc-progress" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
      <div className="cc-progress-fill" style={{ width: `${percent}%`, background: colour }} />
    </div>
  );
}
