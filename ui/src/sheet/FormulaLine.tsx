import type { JSX } from "preact";
import { useState } from "preact/hooks";

const LINE_STYLE: JSX.CSSProperties = {
  display: "flex",
  alignItems: "center",
  gap: 8,
  padding: "4px 12px",
  background: "var(--card)",
  borderBottom: "1px solid var(--border)",
  flexShrink: 0,
};

const ADDRESS_STYLE: JSX.CSSProperties = {
  minWidth: 64,
  fontSize: 12,
  color: "var(--muted-fg)",
  fontFamily: "monospace",
};

const FIELD_STYLE: JSX.CSSProperties = {
  flex: 1,
  minWidth: 0,
  border: "1px solid var(--border)",
  borderRadius: 4,
  padding: "3px 6px",
  background: "var(--muted)",
  color: "var(--fg)",
  font: "inherit",
  fontSize: 13,
};

interface FormulaLineProps {
  /** The selected cell's address, "B7". */
  address: string;
  /** Its formula ("=SUM(A1:A3)") or stored value. */
  text: string;
  onCommit: (text: string) => void;
}

/** The selected cell's address and its formula or stored value, editable; Enter keeps it. */
export function FormulaLine({ address, text, onCommit }: FormulaLineProps) {
  const [draft, setDraft] = useState(text);
  return (
    <div style={LINE_STYLE}>
      <span style={ADDRESS_STYLE} data-testid="cell-address">
        {address}
      </span>
      <input
        type="text"
        aria-label="公式"
        style={FIELD_STYLE}
        value={draft}
        onInput={(e) => setDraft(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") onCommit(draft);
          if (e.key === "Escape") setDraft(text);
        }}
        onBlur={() => draft !== text && onCommit(draft)}
      />
    </div>
  );
}
