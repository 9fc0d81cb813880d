import { useEffect, useRef, useState } from "preact/hooks";
import { notePopupPosition } from "./placement";
import { trimWhiteSpace } from "./text";

export interface NotePopupProps {
  /** Window coordinates of the point where the popup opens. */
  x: number;
  y: number;
  placeholder: string;
  /** Called with the trimmed, non-empty text. */
  onOk: (text: string) => void;
  onCancel: () => void;
}

/**
 * A small floating prompt for the text of a note. It never closes itself: the caller
 * removes it when handling onOk or onCancel. Moving it (new x, y) keeps the text and
 * leaves the focus where it is.
 */
export function NotePopup({ x, y, placeholder, onOk, onCancel }: NotePopupProps) {
  const [text, setText] = useState("");
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => field.current?.focus(), []);

  const confirm = () => {
    const trimmed = trimWhiteSpace(text);
    if (trimmed !== "") onOk(trimmed);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    // Enter while an input method is composing picks a candidate; it does not confirm.
    if (event.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      confirm();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    }
  };

  const { left, top } = notePopupPosition(x, y, window.innerWidth, window.innerHeight);
  return (
    <div
      class="ov-note-popup"
      style={{
        position: "fixed",
        left,
        top,
        zIndex: 1000,
        display: "flex",
        alignItems: "center",
        gap: 6,
        padding: 8,
        background: "var(--card)",
        border: "1px solid var(--border)",
        borderRadius: 8,
        boxShadow: "var(--shadow)",
      }}
    >
      <input
        ref={field}
        type="text"
        value={text}
        placeholder={placeholder}
        onInput={(event) => setText(event.currentTarget.value)}
        onKeyDown={onKeyDown}
        style={{
          width: 200,
          border: "1px solid var(--border)",
          borderRadius: 6,
          padding: "4px 8px",
          background: "var(--muted)",
          color: "var(--fg)",
          font: "inherit",
          outline: "none",
        }}
      />
      <button class="btn primary" onClick={confirm}>
        确定
      </button>
      <button class="btn" onClick={onCancel}>
        取消
      </button>
    </div>
  );
}
