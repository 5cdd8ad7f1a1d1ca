// Texts the reference library derives for display: previews without markup, and a URL's host.

/** Every "<…>" run becomes a blank, runs of white space become one blank, trimmed. Previews only: never markup. */
export function stripTags(text: string): string {
  return text.replace(/<[^>]*>/g, " ").replace(/\s+/g, " ").trim();
}

/** The host name of an absolute URL without a first "www." label; empty when the text is no absolute URL. */
export function hostOf(url: string): string {
  let host: string;
  try {
    host = new URL(url).hostname;
  } catch {
    return "";
  }
  return host.startsWith("www.") ? host.slice(4) : host;
}
