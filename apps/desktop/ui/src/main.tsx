import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { ErrorBoundary } from "./app/ErrorBoundary";
import { installLinkHandler } from "./app/linkHandler";
import { FloatingCaptureApp } from "./floating/FloatingCaptureApp";
import { currentWindowLabel } from "./platform/window";
import "virtual:velmora-fonts.css";
import "./theme/index.css";

// Both windows load this document; the window's label decides which root it shows.
installLinkHandler();
const rootElement = document.getElementById("root")!;
const root = createRoot(rootElement);
if (currentWindowLabel() === "floating-capture") {
  for (const el of [document.documentElement, document.body, rootElement]) el.style.background = "transparent";
  document.body.style.margin = "0";
  document.body.style.overflow = "hidden";
  document.body.style.setProperty("--grain-op", "0");
  root.render(
    <StrictMode>
      <FloatingCaptureApp />
    </StrictMode>,
  );
} else {
  root.render(
    <StrictMode>
      <ErrorBoundary>
        <App />
      </ErrorBoundary>
    </StrictMode>,
  );
}
