// The main window's root. The start-up screen, vault picker and shell arrive with their own views.
export function App() {
  return (
    <main className="velmora-app" data-testid="app-root">
      <h1>Velmora</h1>
    </main>
  );
}
