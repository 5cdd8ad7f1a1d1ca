// An insight's status as a tag: "#raw", "#linked" or "#used"; anything else reads "#raw".

const TINTS: Readonly<Record<string, string>> = { raw: "content", linked: "knowledge", used: "command" };

export function StatusBadge({ status }: { status: unknown }) {
  const known = typeof status === "string" && status in TINTS ? status : "raw";
  return <span className={`status-badge status-badge--${TINTS[known]}`}>#{known}</span>;
}
