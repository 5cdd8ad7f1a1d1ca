// Vault-relative paths and the checks that keep names read from files from ever leaving the vault.

/** The vault folder with trailing "/" removed, "/" and the relative path. */
export function vaultFile(vaultPath: string, relative: string): string {
  return `${vaultPath.replace(/\/+$/, "")}/${relative}`;
}

/** The last component of a path ("/" or "\" separated). */
export function baseName(path: string): string {
  const at = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return at < 0 ? path : path.slice(at + 1);
}

// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;

/**
 * Whether `name` can stand as one file-name component: not empty, not "." or "..", no "/", "\", NUL or control
 * character. Dots inside a name ("Wait...", "v1..2") are ordinary. Item ids become file names when saved, so an id
 * that fails this is never used as one.
 */
export function isSafeFileComponent(name: unknown): name is string {
  return isPlainFileName(name);
}

/** Whether a whole file name (not an id) stays one component: no separator or control character, not "." or "..". */
export function isPlainFileName(name: unknown): name is string {
  return (
    typeof name === "string" &&
    name !== "" &&
    name !== "." &&
    name !== ".." &&
    !name.includes("/") &&
    !name.includes("\\") &&
    !CONTROL.test(name)
  );
}

/** Whether a vault-relative "/" path stays inside the vault: every component safe, no leading "/". */
export function isSafeRelativePath(path: unknown): path is string {
  return typeof path === "string" && path.length > 0 && path.split("/").every((part) => isSafeFileComponent(part));
}

/** Orders paths by their file name (then by the whole path), the same on every machine. */
export function sortByFileName(paths: readonly string[]): string[] {
  return [...paths].sort((a, b) => compareText(baseName(a), baseName(b)) || compareText(a, b));
}

/** Plain code-unit order of two texts. */
export function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * The first `count` characters of `text`, counted in code points so no surrogate pair is cut in two. Looks at no more
 * of the text than it keeps, so a huge text costs what a short one does.
 */
export function firstChars(text: string, count: number): string {
  let end = 0;
  for (let taken = 0; taken < count && end < text.length; taken++) {
    const unit = text.charCodeAt(end);
    const pair = unit >= 0xd800 && unit <= 0xdbff && end + 1 < text.length;
    const next = pair ? text.charCodeAt(end + 1) : 0;
    end += pair && next >= 0xdc00 && next <= 0xdfff ? 2 : 1;
  }
  return text.slice(0, end);
}
