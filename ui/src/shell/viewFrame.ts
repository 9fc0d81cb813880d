import type { JSX } from "preact";

// Every document view has the same frame: a toolbar row above its scroll area.

export const VIEW_STYLE: JSX.CSSProperties = {
  display: "flex",
  flexDirection: "column",
  flex: 1,
  height: "100%",
  minHeight: 0,
};

export const TOOLBAR_STYLE: JSX.CSSProperties = {
  display: "flex",
  alignItems: "center",
  gap: 8,
  padding: "8px 12px",
  background: "var(--card)",
  borderBottom: "1px solid var(--border)",
  flexShrink: 0,
};
