// The one markdown text field of the interface: the host view owns the markdown through `value` and
// `onValueChange`; the user edits formatted text.

import { keepingScroll, mountedDom } from "./keepScroll";
import type { Editor } from "@tiptap/core";
import type { Slice } from "@tiptap/pm/model";
import { EditorContent, useEditor } from "@tiptap/react";
import { type CSSProperties, type MouseEvent, useEffect, useMemo, useRef, useState } from "react";
import { openUrl } from "../bridge/windowBridge";
import { type TextCounts, countMarkdownWords, countWords } from "./counts";
import { ClashTextField } from "./ClashTextField";
import { buildExtensions } from "./extensions";
import { clickedLink, openableUrl } from "./externalLinks";
import { handleFieldKey } from "./fieldKeys";
import { FormatBubble } from "./FormatBubble";
import { docToMarkdown, markdownToDoc, pastedMarkdownSlice } from "./markdownIO";
import type { SlashController } from "./slashCommand";
import { moveSelection } from "./slashItems";
import { CLOSED_SLASH_MENU, SLASH_MENU_WIDTH, SlashMenu, type SlashMenuState } from "./SlashMenu";
import { hasClashBlock } from "../vault/formats/clashBlocks";
import "./richTextarea.css";
import { countText } from "../widgets/countText";

export interface RichTextareaProps {
  value: string;
  onValueChange: (markdown: string) => void;
  onBlur?: () => void;
  onEnterSubmit?: () => void;
  onCtrlEnterSubmit?: () => void;
  onEscape?: () => void;
  onCtrlSSubmit?: () => void;
  placeholder?: string;
  style?: CSSProperties;
  minRows?: number;
  autoFocus?: boolean;
  readOnly?: boolean;
}

const LINE_HEIGHT_EM = 1.65;

function plainCounts(editor: Editor): TextCounts {
  return countWords(editor.getText({ blockSeparator: "\n\n" }));
}

export function RichTextarea(props: RichTextareaProps) {
  const clash = hasClashBlock(props.value);
  // Once the user has settled the last clash block, the field is rich again at once; when they were typing in the
  // plain field, the rich one takes the focus over (at the end of the text), so they type on.
  const [plainFocused, setPlainFocused] = useState(false);
  useEffect(() => {
    if (!clash) setPlainFocused(false);
  }, [clash]);
  if (clash) return <ClashTextField {...props} onFocusChange={setPlainFocused} />;
  return <RichTextEditor {...props} autoFocus={props.autoFocus || plainFocused} />;
}

function RichTextEditor(props: RichTextareaProps) {
  const { value, placeholder = "", style, minRows = 2, autoFocus = false, readOnly = false } = props;
  const propsRef = useRef(props);
  propsRef.current = props;

  const lastMarkdown = useRef(value);
  const applyingOutside = useRef(false);
  const [counts, setCounts] = useState<TextCounts>(() => countMarkdownWords(value));

  const [slash, setSlash] = useState<SlashMenuState>(CLOSED_SLASH_MENU);
  const slashRef = useRef(slash);
  const updateSlash = (next: SlashMenuState) => {
    slashRef.current = next;
    setSlash(next);
  };

  const controller = useMemo<SlashController>(
    () => ({
      show(query) {
        updateSlash({
          open: true,
          items: query.items,
          anchorTop: query.caret?.top ?? 0,
          anchorBottom: query.caret?.bottom ?? 0,
          left: Math.min(query.caret?.left ?? 0, window.innerWidth - SLASH_MENU_WIDTH - 8),
          selectedIdx: 0,
          command: query.run,
        });
      },
      hide() {
        updateSlash(CLOSED_SLASH_MENU);
      },
      keyDown(event) {
        const menu = slashRef.current;
        if (!menu.open || menu.items.length === 0) return false;
        if (event.key === "ArrowDown" || event.key === "ArrowUp") {
          updateSlash({ ...menu, selectedIdx: moveSelection(menu.selectedIdx, menu.items.length, event.key) });
          return true;
        }
        if (event.key === "Enter") {
          menu.command?.(menu.items[menu.selectedIdx]);
          return true;
        }
        return false;
      },
    }),
    [],
  );

  const placeholderRef = useRef(placeholder);
  placeholderRef.current = placeholder;
  const extensions = useMemo(() => buildExtensions(() => placeholderRef.current, controller), [controller]);

  const editorRef = useRef<Editor | null>(null);
  const editor = useEditor({
    extensions,
    content: "",
    editable: !readOnly,
    injectCSS: false,
    editorProps: {
      attributes: { class: "rich-textarea-inner" },
      handleKeyDown: (_view, event) => handleFieldKey(event, propsRef.current),
      clipboardTextParser: (text, context, plain): Slice => {
        const current = editorRef.current;
        const slice = current ? pastedMarkdownSlice(current, text, context, plain) : null;
        // Null leaves the paste to the editor's own plain-text handling.
        return slice ?? (null as unknown as Slice);
      },
    },
    onCreate: ({ editor: created }) => {
      applyingOutside.current = true;
      try {
        keepingScroll(mountedDom(created), () =>
          created
            .chain()
            .setMeta("addToHistory", false)
            .setContent(markdownToDoc(created, lastMarkdown.current), { emitUpdate: false })
            .run(),
        );
      } finally {
        applyingOutside.current = false;
      }
      if (autoFocus) created.commands.focus("end");
    },
    onUpdate: ({ editor: changed }) => {
      if (applyingOutside.current) return;
      const markdown = docToMarkdown(changed);
      lastMarkdown.current = markdown;
      propsRef.current.onValueChange(markdown);
      setCounts(plainCounts(changed));
    },
    onBlur: () => propsRef.current.onBlur?.(),
  });
  editorRef.current = editor;
  // The editor made while drawing is destroyed by its own timer when the field's effects run later than that (a
  // busy machine), and a new one follows with the next drawing: the effects look at the editor when they run and
  // leave a destroyed one alone; the new one is set up by its own creation and effects.
  const live = (): Editor | null => (editor && !editor.isDestroyed ? editor : null);

  // An outside value replaces the content only when it differs from what the editor holds beyond trailing white
  // space, so the field's own output coming back never moves the caret.
  useEffect(() => {
    const current = live();
    if (!current || value === lastMarkdown.current) return;
    if (docToMarkdown(current).trimEnd() !== value.trimEnd()) {
      applyingOutside.current = true;
      try {
        keepingScroll(mountedDom(current), () => current.commands.setContent(markdownToDoc(current, value), { emitUpdate: false }));
      } finally {
        applyingOutside.current = false;
      }
      setCounts(plainCounts(current));
    }
    lastMarkdown.current = value;
  }, [value, editor]);

  useEffect(() => {
    const current = live();
    if (current && current.isEditable === readOnly) current.setEditable(!readOnly, false);
  }, [editor, readOnly]);

  // The focus asked for at creation can come before the editor's view is in the page, and is then lost: it is
  // asked again once the view is there (the content's own effect, which puts it there, runs first).
  const focusedOnMount = useRef(false);
  useEffect(() => {
    const current = live();
    if (!autoFocus || !current || focusedOnMount.current) return;
    focusedOnMount.current = true;
    current.commands.focus("end");
  }, [editor, autoFocus]);

  // A link never navigates the window. An http, https or mailto address opens with the system on a click in a
  // read-only field, or on Ctrl/Cmd+click while editing (a plain click there places the caret).
  const onClickCapture = (event: MouseEvent<HTMLDivElement>) => {
    const link = clickedLink(event.nativeEvent);
    if (!link) return;
    event.preventDefault();
    const url = openableUrl(link.getAttribute("href"));
    if (url && (readOnly || event.ctrlKey || event.metaKey)) {
      openUrl(url).catch((e) => console.debug("open link refused:", e));
    }
  };

  return (
    <div className="rich-textarea" style={style} onClickCapture={onClickCapture}>
      <div className="rich-textarea-body" style={{ minHeight: `${minRows * LINE_HEIGHT_EM}em` }}>
        <EditorContent editor={editor} />
      </div>
      {editor && !editor.isDestroyed && !readOnly && <FormatBubble editor={editor} />}
      {!readOnly && (
        <div className="rich-textarea-footer">
          <span>{countText(counts.words, "word")}</span>
          <span>{countText(counts.chars, "char")}</span>
        </div>
      )}
      <SlashMenu state={slash} />
    </div>
  );
}
