import { useEffect, useRef, useState } from "react";
import { THEME_KEY, writePref } from "../prefs/localPrefs";
import { type Theme, readStoredTheme } from "./theme";

/**
 * The current theme and its setter. Each change is stored in local storage and handed to `onChange` (the shell
 * writes it to the vault's settings.json).
 */
export function useLocalTheme(onChange?: (theme: Theme) => void) {
  const [theme, setTheme] = useState<Theme>(() => readStoredTheme() ?? "light");
  const lastWritten = useRef(theme);
  const changed = useRef(onChange);
  changed.current = onChange;

  useEffect(() => {
    if (theme === lastWritten.current) return;
    lastWritten.current = theme;
    writePref(THEME_KEY, theme);
    changed.current?.(theme);
  }, [theme]);

  return { theme, setTheme };
}
