// The interface's three font families, served from the program itself (no network at run time). Each family ships
// as a variable-weight font per subset; the build copies it under every weight name the style sheet declares, so
// the files in /fonts/ are named family-subset-weight-style.woff2 and several names may hold the same bytes.
//
// The plugin lays the files in a generated public folder (copied verbatim into the build output's fonts/) and
// offers the @font-face rules as the virtual style sheet "virtual:velmora-fonts.css", which the bundler folds
// into the main style sheet. Nothing here writes into the source tree.

import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import type { Plugin } from "vite";

interface FamilySource {
  /** The family as the style sheet names it. */
  cssFamily: string;
  /** The family as the file names spell it. */
  fileFamily: string;
  /** The npm package that carries the variable fonts. */
  pkg: string;
  faces: Array<{ weights: number[]; style: "normal" | "italic" }>;
}

export const FONT_FAMILIES: FamilySource[] = [
  {
    cssFamily: "Inter",
    fileFamily: "inter",
    pkg: "@fontsource-variable/inter",
    faces: [
      { weights: [400, 500, 600], style: "normal" },
      { weights: [400], style: "italic" },
    ],
  },
  {
    cssFamily: "Newsreader",
    fileFamily: "newsreader",
    pkg: "@fontsource-variable/newsreader",
    faces: [
      { weights: [300, 400, 700], style: "normal" },
      { weights: [400], style: "italic" },
    ],
  },
  {
    cssFamily: "JetBrains Mono",
    fileFamily: "jetbrains-mono",
    pkg: "@fontsource-variable/jetbrains-mono",
    faces: [{ weights: [400, 500], style: "normal" }],
  },
];

export const FONT_SUBSETS = ["latin", "latin-ext"] as const;

interface FontFile {
  name: string;
  source: string;
  cssFamily: string;
  weight: number;
  style: string;
  unicodeRange: string;
}

function fontFiles(root: string): FontFile[] {
  const require = createRequire(path.join(root, "package.json"));
  const files: FontFile[] = [];
  for (const family of FONT_FAMILIES) {
    const pkgDir = path.dirname(require.resolve(`${family.pkg}/package.json`));
    const ranges = JSON.parse(readFileSync(path.join(pkgDir, "unicode.json"), "utf8")) as Record<string, string>;
    for (const subset of FONT_SUBSETS) {
      const unicodeRange = ranges[subset];
      if (!unicodeRange) throw new Error(`${family.pkg} has no ${subset} subset`);
      for (const face of family.faces) {
        const source = path.join(pkgDir, "files", `${family.fileFamily}-${subset}-wght-${face.style}.woff2`);
        for (const weight of face.weights) {
          files.push({
            name: `${family.fileFamily}-${subset}-${weight}-${face.style}.woff2`,
            source,
            cssFamily: family.cssFamily,
            weight,
            style: face.style,
            unicodeRange,
          });
        }
      }
    }
  }
  return files;
}

function fontFaceCss(files: FontFile[]): string {
  return files
    .map(
      (f) =>
        `@font-face {\n  font-family: "${f.cssFamily}";\n  font-style: ${f.style};\n  font-display: swap;\n` +
        `  font-weight: ${f.weight};\n  src: url("/fonts/${f.name}") format("woff2");\n` +
        `  unicode-range: ${f.unicodeRange};\n}\n`,
    )
    .join("\n");
}

const VIRTUAL_ID = "virtual:velmora-fonts.css";
const RESOLVED_ID = `\0${VIRTUAL_ID}`;

export function embeddedFonts(root: string): Plugin {
  const files = fontFiles(root);
  const css = fontFaceCss(files);
  const publicDir = path.join(root, "node_modules", ".velmora-public");
  return {
    name: "velmora-embedded-fonts",
    config() {
      const fontsDir = path.join(publicDir, "fonts");
      mkdirSync(fontsDir, { recursive: true });
      for (const f of files) copyFileSync(f.source, path.join(fontsDir, f.name));
      writeFileSync(path.join(fontsDir, "fonts.css"), css);
      return { publicDir };
    },
    resolveId(id) {
      return id === VIRTUAL_ID ? RESOLVED_ID : undefined;
    },
    load(id) {
      return id === RESOLVED_ID ? css : undefined;
    },
  };
}
