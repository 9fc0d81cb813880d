import { expect, test } from "@playwright/test";
import { activeTab, main, openFiles, tab, tabs } from "./workspace";

// Makes the next element the page creates fail once, after the test arms it, so that a
// view fails while it is drawn.
test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => {
    const create = Document.prototype.createElementNS;
    const w = window as unknown as { failNextElement?: boolean };
    Document.prototype.createElementNS = function (this: Document, ...args: never[]) {
      if (w.failNextElement) {
        w.failNextElement = false;
        throw new Error("injected drawing failure");
      }
      return create.apply(this, args as unknown as Parameters<typeof create>);
    } as typeof create;
  });
  await page.goto("/");
});

const arm = (page: import("@playwright/test").Page) =>
  page.evaluate(() => ((window as unknown as { failNextElement: boolean }).failNextElement = true));

test("a drawing failure is logged and shown until 重试, whatever the tabs do", async ({ page }) => {
  const logged: string[] = [];
  page.on("console", (m) => m.type() === "error" && logged.push(m.text()));
  await openFiles(page, "a.txt", "b.txt");

  await arm(page);
  await tab(page, "a.txt").click();
  const notice = main(page).locator(".ov-error-guard");
  await expect(notice).toContainText("界面出现异常，已安全拦截");
  await expect(notice).toContainText("injected drawing failure");
  await expect.poll(() => logged.length).toBe(1);
  expect(logged[0]).toMatch(/^\[ErrorBoundary\] .*injected drawing failure/s);
  expect(logged[0]).toMatch(/in UnsupportedNotice\s+in DocumentViewFor\s+in ErrorGuard\s+in main/);

  // The rest of the workspace stays usable, and the notice stays.
  await tab(page, "b.txt").click();
  await expect(activeTab(page)).toHaveText("b.txt");
  await expect(notice).toBeVisible();
  await openFiles(page, "c.txt");
  await tab(page, "c.txt").locator(".ov-tab-close").click();
  await expect(tabs(page)).toHaveCount(2);
  await expect(notice).toBeVisible();

  await notice.getByRole("button", { name: "重试" }).click();
  await expect(main(page)).toHaveText("不支持的文件格式：.txt");
  await expect(activeTab(page)).toHaveText("a.txt");
});

test("重试 with no tab left brings back the welcome view", async ({ page }) => {
  await openFiles(page, "a.txt", "b.txt");
  await arm(page);
  await tab(page, "a.txt").click();
  await expect(main(page)).toContainText("界面出现异常，已安全拦截");
  for (const name of ["a.txt", "b.txt"]) {
    await tab(page, name).locator(".ov-tab-close").click();
  }
  await expect(main(page)).toContainText("界面出现异常，已安全拦截");
  await main(page).getByRole("button", { name: "重试" }).click();
  await expect(main(page)).toContainText("Orvane办公 · 轻量全格式读改");
});
