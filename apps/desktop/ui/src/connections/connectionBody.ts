// The body of a connection note: the connection text and, under a marker line, its possible use. Older bodies had
// a "Why This Matters" section (dropped on reading) and called the use "Implications"; the next save writes them in
// the current form.

const WHY_MARKER = "--- Why This Matters ---\n";
const IMPLICATIONS_MARKER = "--- Implications ---\n";
const USE_MARKER = "--- Possible Use ---\n";

export interface ConnectionBody {
  connection: string;
  possibleUse: string;
}

export function parseConnectionBody(body: string): ConnectionBody {
  let text = body ?? "";
  const useMarker = text.includes(USE_MARKER) ? USE_MARKER : IMPLICATIONS_MARKER;
  const why = text.indexOf(WHY_MARKER);
  if (why >= 0) {
    const use = text.indexOf(useMarker, why + WHY_MARKER.length);
    text = text.slice(0, why).trim() + (use >= 0 ? `\n\n${text.slice(use)}` : "");
  }
  const at = text.indexOf(useMarker);
  if (at < 0) return { connection: text.trim(), possibleUse: "" };
  return { connection: text.slice(0, at).trim(), possibleUse: text.slice(at + useMarker.length).trim() };
}

export function serializeConnectionBody({ connection, possibleUse }: ConnectionBody): string {
  const parts: string[] = [];
  if (connection.trim() !== "") parts.push(connection);
  if (possibleUse.trim() !== "") parts.push(`${USE_MARKER}${possibleUse}`);
  return parts.join("\n\n");
}
