/** How long the download address stays valid after the hand-over. */
export const DOWNLOAD_URL_LIFETIME_MS = 4000;

/**
 * Delivers bytes to the user as a downloaded file of that name. Returns as soon as the
 * download has been handed to the web view and reports nothing back.
 */
export function saveFile(name: string, content: Uint8Array): void {
  const blob = new Blob([content as Uint8Array<ArrayBuffer>]);
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}
