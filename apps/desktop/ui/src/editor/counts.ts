// Word and character counts of the rich-text field's footer.

export interface TextCounts {
  words: number;
  chars: number;
}

/** Words are runs between white space in the trimmed text; chars is the length of the text as given. */
export function countWords(text: string): TextCounts {
  const trimmed = text.trim();
  return { words: trimmed === "" ? 0 : trimmed.split(/\s+/).length, chars: text.length };
}

/** Counts of markdown with its marks taken out, so the first count matches what the editor shows. */
export function countMarkdownWords(markdown: string): TextCounts {
  const plain = markdown
    .replace(/^#{1,6} /gm, "")
    .replace(/\*\*(.+?)\*\*/g, "$1")
    .replace(/__(.+?)__/g, "$1")
    .replace(/\*(.+?)\*/g, "$1")
    .replace(/_(.+?)_/g, "$1")
    .replace(/`(.+?)`/g, "$1")
    .replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/^[-*+] /gm, "")
    .replace(/\d+\. /g, "")
    .replace(/\[[ xX]\] /g, "")
    .replace(/^> /gm, "");
  return countWords(plain);
}
