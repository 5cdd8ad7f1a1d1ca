// A number with its noun, in the singular for exactly one: "1 note", "2 notes".

export function countText(count: number, singular: string, plural = `${singular}s`): string {
  return `${count} ${count === 1 ? singular : plural}`;
}
