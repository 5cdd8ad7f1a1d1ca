// The command center's header: the local date line and the greeting by the local hour.

/** "Good morning" before 12, "Good afternoon" before 17, else "Good evening"; with ", " and the name when one is set. */
export function greeting(now: Date, name: string | null): string {
  const hour = now.getHours();
  const base = hour < 12 ? "Good morning" : hour < 17 ? "Good afternoon" : "Good evening";
  return name && name.trim() !== "" ? `${base}, ${name}` : base;
}

/** The local date in US English, e.g. "Saturday, March 8". */
export function headerDate(now: Date): string {
  return now.toLocaleDateString("en-US", { weekday: "long", month: "long", day: "numeric" });
}
