import { useCallback, useEffect, useRef, useState } from "react";
import { SAVED_FLASH_MS } from "./settingsModel";

/** "✓ Saved": shown at once by `flash`, hidden 1,800 ms after the latest save. */
export function useSavedFlash(): [visible: boolean, flash: () => void] {
  const [visible, setVisible] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);
  const flash = useCallback(() => {
    setVisible(true);
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      setVisible(false);
    }, SAVED_FLASH_MS);
  }, []);
  return [visible, flash];
}
