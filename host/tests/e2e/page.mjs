// What the host tests do on the page itself: load it, and hand it a file.

const ENTRY = "app://main/";

// Hands the file to the page's hidden file input, as the file dialog would.
const HAND_FILE = `
  const [name, base64, type] = arguments;
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const files = new DataTransfer();
  files.items.add(new File([bytes], name, { type }));
  const input = document.querySelector("input[type=file]");
  input.files = files.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));`;

// Loads the page and waits until it takes files.
export async function loadPage(session) {
  await session.navigate(ENTRY);
  await session.waitFor("return document.querySelector('input[type=file]')", "the page");
}

export function handFile(session, name, bytes, type = "") {
  return session.execute(HAND_FILE, name, Buffer.from(bytes).toString("base64"), type);
}
