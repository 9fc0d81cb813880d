// Placeholder; the workspace work replaces it with the real popup.
export interface NotePopupProps {
  /** Window coordinates of the point where the popup opens. */
  x: number;
  y: number;
  placeholder: string;
  /** Called with the trimmed, non-empty text. */
  onOk: (text: string) => void;
  onCancel: () => void;
}

export function NotePopup(_props: NotePopupProps) {
  return null;
}
