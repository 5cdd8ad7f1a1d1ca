import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { embeddedFonts } from "./tools/embeddedFonts.ts";

const root = fileURLToPath(new URL(".", import.meta.url));

// The build output is compressed and compiled into the host, which serves it from velmora://localhost/.
// No inline script may appear in index.html: the content policy only admits the hashed script files. The policy
// also refuses inline <style> elements, so every style a library would inject ships in the bundled style sheet.
export default defineConfig({
  plugins: [react(), embeddedFonts(root)],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    // The suite runs beside the C++ tests and servers in one CTest run; a rendering test may wait its turn for the
    // CPU, which is not a failure. Fake-timer tests do not depend on this.
    testTimeout: 30000,
    hookTimeout: 30000,
  },
});
