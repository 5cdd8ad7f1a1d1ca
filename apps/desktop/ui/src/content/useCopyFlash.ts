// A copy button's feedback: the row last copied is marked for a moment.

import { useCallback, useEffect, useRef, useState } from "react";
import { copyCleanText } from "./copyText";

export const COPY_FLASH_MS = 1_500;

/** `copyToClipboard(id, text)` copies the cleaned text; on success `copiedId` is that row's id for 1.5 s. */
export function useCopyFlash() {
  const [copiedId, setCopiedId] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (timer.current) clearTimeout(timer.current);
    };
  }, []);

  const copyToClipboard = useCallback(async (id: string, text: string) => {
    if (!(await copyCleanText(text)) || !mounted.current) return;
    setCopiedId(id);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopiedId(null), COPY_FLASH_MS);
  }, []);

  return { copiedId, copyToClipboard };
}
