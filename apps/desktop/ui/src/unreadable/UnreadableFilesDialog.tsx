// The list of note files the load left out: folder, file and why, with what to do about them.

import { useEffect, useRef } from "react";
import type { UnreadableFile } from "../vault/formats/unreadableFiles";
import { byFolder, noticeText } from "./unreadableText";
import "./unreadable.css";

export interface UnreadableFilesDialogProps {
  files: readonly UnreadableFile[];
  onClose(): void;
}

export function UnreadableFilesDialog({ files, onClose }: UnreadableFilesDialogProps) {
  // One listener for the dialog's whole life: the shell's own Escape handler redraws the page while the key is
  // being handled, and a listener swapped at that moment would miss the key.
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  return (
    <div className="unreadable-overlay velmora-fade" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="unreadable-dialog velmora-modal" role="dialog" aria-labelledby="unreadable-title" data-testid="unreadable-files">
        <h2 id="unreadable-title">{noticeText(files.length)}</h2>
        <p className="unreadable-intro">
          These files in the vault's note folders could not be read as notes, so they are not shown. They stay on disk
          untouched; once a file is fixed, it loads within a few seconds.
        </p>
        <div className="unreadable-groups">
          {files.length === 0 && <p className="unreadable-empty">Every note file loaded.</p>}
          {byFolder(files).map(([folder, group]) => (
            <section key={folder} className="unreadable-group">
              <h3 className="unreadable-folder">
                {folder}/ <span className="unreadable-folder-count">{group.length}</span>
              </h3>
              <ul className="unreadable-rows">
                {group.map((file) => (
                  <li key={file.path} className="unreadable-row" data-testid="unreadable-row" title={file.path}>
                    <span className="unreadable-file">{file.file}</span>
                    <span className="unreadable-reason">{file.reason}</span>
                  </li>
                ))}
              </ul>
            </section>
          ))}
        </div>
        <div className="unreadable-actions">
          <button type="button" className="btn btn-outline" onClick={onClose} autoFocus>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
