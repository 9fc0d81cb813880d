import { expect, test } from "@playwright/test";
import {
  activeTab,
  main,
  mark,
  openFiles,
  recentNames,
  storedRecents,
  tab,
  tabs,
} from "./workspace";

test.beforeEach(async ({ page }) => {
  await page.goto("/");
});

test("starts on the welcome view with an empty tab strip and no recents", async ({ page }) => {
  await expect(main(page)).toContainText("Orvane办公 · 轻量全格式读改");
  await expect(main(page)).toContainText("打开一个 Word / Excel / PPT / PDF，做轻量修改与批注");
  await expect(main(page)).toContainText(
    "隐私优先：所有解析与编辑均在本地完成，无需登录、不上传云端。",
  );
  await expect(page.locator(".ov-sidebar")).toContainText("最近文件");
  await expect(page.locator(".ov-sidebar")).toContainText("暂无记录");
  await expect(page.locator(".ov-tabstrip")).toBeVisible();
  await expect(tabs(page)).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem("ov_theme"))).toBe("light");
});

test("each open button shows the picker with the office filter; cancelling does nothing", async ({
  page,
}) => {
  const buttons = [
    page.locator(".ov-header").getByRole("button", { name: "打开" }),
    page.locator(".ov-sidebar").getByRole("button", { name: "打开文件" }),
    main(page).getByRole("button", { name: "打开文件" }),
  ];
  for (const button of buttons) {
    const chooser = page.waitForEvent("filechooser");
    await button.click();
    const picker = await chooser;
    expect(picker.isMultiple()).toBe(false);
    expect(await picker.element().getAttribute("accept")).toBe(
      ".doc,.docx,.xls,.xlsx,.ppt,.pptx,.pdf",
    );
    await picker.setFiles([]);
  }
  await expect(tabs(page)).toHaveCount(0);
  await expect(main(page)).toContainText("Orvane办公 · 轻量全格式读改");
  expect(await storedRecents(page)).toBeNull();
});

test("unsupported names open a tab with the notice", async ({ page }) => {
  await openFiles(page, "notes.txt");
  await expect(activeTab(page)).toHaveText("notes.txt");
  await expect(main(page)).toHaveText("不支持的文件格式：.txt");
  await openFiles(page, "README");
  await expect(main(page)).toHaveText("不支持的文件格式：.");
  await tab(page, "notes.txt").click();
  await expect(main(page)).toHaveText("不支持的文件格式：.txt");
});

test("opening records recents at once, newest first, a reopened file once", async ({ page }) => {
  const before = Date.now();
  await openFiles(page, "a.docx", "b.xlsx", "a.docx");
  await expect(tabs(page)).toHaveText(["a.docx", "b.xlsx", "a.docx"]);
  await expect(tabs(page).nth(2)).toHaveClass(/active/);
  expect(await recentNames(page)).toEqual(["a.docx", "b.xlsx"]);
  const stored = (await storedRecents(page)) as Record<string, unknown>[];
  expect(stored.map((r) => Object.keys(r))).toEqual([
    ["name", "ext", "lastOpen"],
    ["name", "ext", "lastOpen"],
  ]);
  expect(stored.map((r) => [r.name, r.ext])).toEqual([
    ["a.docx", "docx"],
    ["b.xlsx", "xlsx"],
  ]);
  expect(stored[0]!.lastOpen).toBeGreaterThanOrEqual(before);
});

test("the 21st distinct file drops the oldest recent entry", async ({ page }) => {
  const names = Array.from({ length: 21 }, (_, i) => `file${i + 1}.txt`);
  await openFiles(page, ...names);
  const expected = names.slice(1).reverse();
  expect(await recentNames(page)).toEqual(expected);
  const stored = (await storedRecents(page)) as { name: string }[];
  expect(stored.map((r) => r.name)).toEqual(expected);
});

test("closing the active of three activates the leftmost; the last shows the welcome view", async ({
  page,
}) => {
  await openFiles(page, "a.txt", "b.txt", "c.txt");
  await tab(page, "b.txt").click();
  await expect(main(page)).toHaveText("不支持的文件格式：.txt");
  await tab(page, "b.txt").locator(".ov-tab-close").click();
  await expect(tabs(page)).toHaveText(["a.txt", "c.txt"]);
  await expect(activeTab(page)).toHaveText("a.txt");
  await tab(page, "c.txt").click();
  await tab(page, "c.txt").locator(".ov-tab-close").click();
  await expect(activeTab(page)).toHaveText("a.txt");
  await tab(page, "a.txt").locator(".ov-tab-close").click();
  await expect(tabs(page)).toHaveCount(0);
  await expect(main(page)).toContainText("Orvane办公 · 轻量全格式读改");
});

test("closing an inactive tab keeps the active view; switching re-creates it", async ({
  page,
}) => {
  await openFiles(page, "a.txt", "b.txt", "c.txt");
  const view = main(page).locator("div", { hasText: "不支持的文件格式" }).last();
  await mark(view);
  await tab(page, "a.txt").locator(".ov-tab-close").click();
  await expect(activeTab(page)).toHaveText("c.txt");
  await expect(main(page).locator("[data-test-mark]")).toHaveCount(1);

  await tab(page, "b.txt").click();
  await tab(page, "c.txt").click();
  await expect(main(page)).toHaveText("不支持的文件格式：.txt");
  await expect(main(page).locator("[data-test-mark]")).toHaveCount(0);

  // Selecting the tab that is already active changes nothing.
  await mark(view);
  await tab(page, "c.txt").click();
  await expect(main(page).locator("[data-test-mark]")).toHaveCount(1);
});

test("tabs and recents take their icons from the extension", async ({ page }) => {
  await openFiles(page, "Report.PDF", "t.xlsx", "d.doc", "s.pptx", "x.txt");
  const recentIcon = (name: string) =>
    page.locator(".ov-recent", { hasText: name }).locator("svg");
  const cases: [string, string, string][] = [
    ["Report.PDF", "lucide-file-type-corner", "rgb(229, 72, 77)"],
    ["t.xlsx", "lucide-file-spreadsheet", "rgb(22, 163, 74)"],
    ["d.doc", "lucide-file-text", "rgb(46, 91, 240)"],
    ["s.pptx", "lucide-presentation", "rgb(232, 163, 61)"],
    ["x.txt", "lucide-file-text", "rgb(26, 34, 51)"],
  ];
  for (const [name, glyph, colour] of cases) {
    await expect(recentIcon(name)).toHaveClass(new RegExp(glyph));
    await expect(recentIcon(name)).toHaveCSS("color", colour);
    await expect(tab(page, name).locator("svg").first()).toHaveClass(new RegExp(glyph));
  }
});

test("the extension chooses the view, whatever the case of the name", async ({ page }) => {
  await openFiles(page, "Report.PDF", "old.XLS", "new.xlsx");
  const cases: [string, string][] = [
    ["Report.PDF", ".ov-pdf-view"],
    ["old.XLS", "button:has-text('保存 / 另存为 xlsx')"],
    ["new.xlsx", "button:has-text('保存 / 另存为 xlsx')"],
  ];
  for (const [name, view] of cases) {
    await tab(page, name).click();
    await expect(main(page).locator(view)).toBeVisible();
    await expect(main(page)).not.toContainText("不支持的文件格式");
  }
});

test("recent entries have no action and a stored path is the tooltip", async ({ page }) => {
  await page.evaluate(() =>
    localStorage.setItem(
      "ov_office_recents",
      JSON.stringify([
        { name: "plan.xlsx", ext: "xlsx", lastOpen: 1, path: "D:\\work\\plan.xlsx" },
      ]),
    ),
  );
  await page.reload();
  const entry = page.locator(".ov-recent");
  await expect(entry).toHaveAttribute("title", "D:\\work\\plan.xlsx");
  await entry.dblclick();
  await expect(tabs(page)).toHaveCount(0);

  await openFiles(page, "plan.xlsx");
  expect(await recentNames(page)).toEqual(["plan.xlsx", "plan.xlsx"]);
  await expect(page.locator(".ov-recent").first()).toHaveAttribute("title", "plan.xlsx");
  const stored = (await storedRecents(page)) as Record<string, unknown>[];
  expect(stored.map((r) => Object.keys(r))).toEqual([
    ["name", "ext", "lastOpen"],
    ["name", "ext", "lastOpen", "path"],
  ]);
});

for (const [what, value] of [
  ["text that is not JSON", "not json ["],
  ["a JSON object", '{"name":"a.pdf","ext":"pdf","lastOpen":1}'],
]) {
  test(`recents stored as ${what} start empty and are overwritten at the next opening`, async ({
    page,
  }) => {
    await page.evaluate((v) => localStorage.setItem("ov_office_recents", v), value);
    await page.reload();
    await expect(page.locator(".ov-sidebar")).toContainText("暂无记录");
    await openFiles(page, "a.pdf");
    expect(await storedRecents(page)).toEqual([
      { name: "a.pdf", ext: "pdf", lastOpen: expect.any(Number) },
    ]);
  });
}

test("the header's save button only shows its hint", async ({ page }) => {
  await openFiles(page, "a.txt");
  const message = new Promise<string>((resolve) =>
    page.once("dialog", (dialog) => {
      resolve(`${dialog.type()}: ${dialog.message()}`);
      void dialog.accept();
    }),
  );
  let downloaded = false;
  page.on("download", () => (downloaded = true));
  await page.locator(".ov-header").getByTitle("保存").click();
  expect(await message).toBe("alert: 请在文档视图中使用「保存 / 另存为」");
  expect(downloaded).toBe(false);
});
