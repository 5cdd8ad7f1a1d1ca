// Runs the markdown fidelity check over a folder of notes (scripts/check-markdown-fidelity.sh); not part of the
// test run.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "jsdom",
    include: ["tools/markdownFidelity/*.fidelity.ts"],
    testTimeout: 0,
  },
});
