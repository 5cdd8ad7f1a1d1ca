// The badge of a calendar entry's type, tinted by its stream.

import { streamTint } from "./statuses";

export function TypeBadge({ text, stream }: { text: string | null; stream: string }) {
  if (text === null) return null;
  return <span className={`content-badge content-badge--${streamTint(stream)}`}>{text}</span>;
}
