/** Room the note popup keeps to the right of and below its corner. */
export const POPUP_WIDTH_ROOM = 340;
export const POPUP_HEIGHT_ROOM = 60;

/** Top-left corner of the note popup opened at window point (x, y); no lower bound. */
export function notePopupPosition(
  x: number,
  y: number,
  innerWidth: number,
  innerHeight: number,
): { left: number; top: number } {
  return {
    left: Math.min(x, innerWidth - POPUP_WIDTH_ROOM),
    top: Math.min(y, innerHeight - POPUP_HEIGHT_ROOM),
  };
}
