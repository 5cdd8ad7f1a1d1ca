// Item ids: random version-4 UUIDs in lower case.

const RANDOM_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** Whether the text is an id as `randomId` makes them: one the program chose, which no person reads as a name. */
export function isRandomId(text: string): boolean {
  return RANDOM_ID.test(text);
}

/**
 * A new random UUID. `crypto.randomUUID` exists only in secure contexts, and a page served from the host's own
 * scheme may not count as one, so the UUID is built from `crypto.getRandomValues` when it is missing.
 */
export function randomId(): string {
  if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
