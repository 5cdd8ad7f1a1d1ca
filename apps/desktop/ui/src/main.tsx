import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { FloatingCaptureApp } from "./floating/FloatingCaptureApp";
import { currentWindowLabel } from "./platform/window";

// Both windows load this document; the window's label decides which root it shows.
const root = document.getElementById("root")!;
if (currentWindowLabel() === "floating-capture") {
  document.documentElement.style.background = "transparent";
  document.body.style.background = "transparent";
  createRoot(root).render(
    <StrictMode>
      <FloatingCaptureApp />
    </StrictMode>,
  );
} else {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
