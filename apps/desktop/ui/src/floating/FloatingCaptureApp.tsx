// The floating capture window's root: a placeholder until the capture window lands.
export function FloatingCaptureApp() {
  return <div className="velmora-floating" data-testid="floating-root" />;
}
