import type { JSX } from "preact";

/** A column that fills its area, its children centred both ways. */
export const fillCentredColumn: JSX.CSSProperties = {
  flex: 1,
  height: "100%",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
};
