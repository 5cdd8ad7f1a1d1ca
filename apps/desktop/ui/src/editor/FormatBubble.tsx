import type { Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import { BubbleMenu } from "@tiptap/react/menus";

interface FormatButton {
  label: string;
  tooltip: string;
  className: string;
  isActive: (editor: Editor) => boolean;
  toggle: (editor: Editor) => void;
}

export const FORMAT_BUTTONS: readonly FormatButton[] = [
  {
    label: "B",
    tooltip: "Bold",
    className: "rich-format-bold",
    isActive: (e) => e.isActive("bold"),
    toggle: (e) => e.chain().focus().toggleBold().run(),
  },
  {
    label: "I",
    tooltip: "Italic",
    className: "rich-format-italic",
    isActive: (e) => e.isActive("italic"),
    toggle: (e) => e.chain().focus().toggleItalic().run(),
  },
  {
    label: "S",
    tooltip: "Strike",
    className: "rich-format-strike",
    isActive: (e) => e.isActive("strike"),
    toggle: (e) => e.chain().focus().toggleStrike().run(),
  },
  {
    label: "`",
    tooltip: "Code",
    className: "rich-format-code",
    isActive: (e) => e.isActive("code"),
    toggle: (e) => e.chain().focus().toggleCode().run(),
  },
  {
    label: "H1",
    tooltip: "Heading 1",
    className: "",
    isActive: (e) => e.isActive("heading", { level: 1 }),
    toggle: (e) => e.chain().focus().toggleHeading({ level: 1 }).run(),
  },
  {
    label: "H2",
    tooltip: "Heading 2",
    className: "",
    isActive: (e) => e.isActive("heading", { level: 2 }),
    toggle: (e) => e.chain().focus().toggleHeading({ level: 2 }).run(),
  },
  {
    label: "A",
    tooltip: "Highlight",
    className: "rich-format-highlight",
    isActive: (e) => e.isActive("highlight"),
    toggle: (e) => e.chain().focus().toggleHighlight().run(),
  },
];

/** The small bar over a text selection. A press keeps the selection; the toggle returns focus to the editor. */
export function FormatBubble({ editor }: { editor: Editor }) {
  // The field does not redraw on every transaction; the bubble follows the marks under the selection itself.
  const active = useEditorState({ editor, selector: ({ editor: e }) => FORMAT_BUTTONS.map((b) => b.isActive(e)) });
  return (
    <BubbleMenu
      editor={editor}
      className="rich-format-bubble"
      shouldShow={({ editor: e, state }) => e.isEditable && e.isFocused && !state.selection.empty}
    >
      {FORMAT_BUTTONS.map((button, index) => (
        <button
          key={button.label}
          type="button"
          title={button.tooltip}
          aria-label={button.tooltip}
          className={`rich-format-btn ${button.className}${active[index] ? " rich-format-btn--active" : ""}`}
          onMouseDown={(event) => {
            event.preventDefault();
            button.toggle(editor);
          }}
        >
          {button.label}
        </button>
      ))}
    </BubbleMenu>
  );
}
