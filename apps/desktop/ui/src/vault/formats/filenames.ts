// File names made from user text.

// eslint-disable-next-line no-control-regex
const UNSAFE_CHARS = /[<>:"/\\|?*\u0000-\u001f]/g;

/** The text without the characters file systems refuse and control characters, each run of white space as "-". */
export function sanitizeFilename(text: string): string {
  return text.replace(UNSAFE_CHARS, "").replace(/\s+/g, "-");
}
