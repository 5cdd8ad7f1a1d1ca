import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The build output is compressed and compiled into the host, which serves it from velmora://localhost/.
// No inline script may appear in index.html: the content policy only admits the hashed script files.
export default defineConfig({
  plugins: [react()],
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
  },
});
