// The values of the time picker: HH:MM with two digits each.

export const PICKER_HOURS = Array.from({ length: 19 }, (_, i) => String(i + 5).padStart(2, "0"));
export const PICKER_MINUTES = ["00", "15", "30", "45"] as const;

const parts = (value: string): [string | null, string | null] => {
  const m = /^(\d{2}):(\d{2})$/.exec(value);
  return m ? [m[1], m[2]] : [null, null];
};

/** The value after picking an hour: that hour with the current minute, 00 when there is none. */
export function pickHour(value: string, hour: string): string {
  return `${hour}:${parts(value)[1] ?? "00"}`;
}

/** The value after picking a minute: the current hour, 09 when there is none, with that minute. */
export function pickMinute(value: string, minute: string): string {
  return `${parts(value)[0] ?? "09"}:${minute}`;
}
