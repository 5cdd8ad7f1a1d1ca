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
    // CTest runs the suite beside the project's builds and end-to-end runs; a component test's first render also
    // pays for loading its modules. Five seconds is too little on a busy machine.
    testTimeout: 20_000,
  },
});
