import { expect, test } from "@playwright/test";

test("the page loads the WebAssembly engine at start-up", async ({ page }) => {
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  await page.goto("/");
  await expect(page.locator("html")).toHaveAttribute("data-engine", "1.0.4");
  expect(errors).toEqual([]);
});
