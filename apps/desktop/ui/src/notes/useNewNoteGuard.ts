// While the editor shows a note that was never saved, leaving it asks first ("Unsaved changes"). The guard is set
// again for every new note, since leaving the previous one through the guard cleared it, and it goes with the editor.

import { useEffect } from "react";

export function useNewNoteGuard(isNew: boolean, noteId: string, message: string, setNavGuard: (message: string | null) => void): void {
  useEffect(() => {
    setNavGuard(isNew ? message : null);
  }, [isNew, noteId, message, setNavGuard]);
  useEffect(() => () => setNavGuard(null), [setNavGuard]);
}
