import { expect, test, type Page } from "@playwright/test";
import { openFiles, recentNames } from "./workspace";

const toggle = (page: Page) => page.locator(".ov-header .icon-btn").last();
const body = (page: Page) => page.locator("body");
const primary = (page: Page) => page.locator(".ov-sidebar .btn.primary");

test("the theme switches the tokens and is kept across a reload and a new page", async ({
  page,
  context,
}) => {
  await page.goto("/");
  await expect(page.locator("html")).toHaveAttribute("data-theme", "light");
  await expect(body(page)).toHaveCSS("background-color", "rgb(247, 249, 252)");
  await expect(primary(page)).toHaveCSS("background-color", "rgb(46, 91, 240)");
  await expect(toggle(page)).toHaveAttribute("title", "切换深色");
  await expect(toggle(page).locator("svg")).toHaveClass(/lucide-moon/);

  await toggle(page).click();
  await expect(page.locator("html")).toHaveAttribute("data-theme", "dark");
  expect(await page.evaluate(() => localStorage.getItem("ov_theme"))).toBe("dark");
  await expect(body(page)).toHaveCSS("background-color", "rgb(14, 19, 32)");
  await expect(primary(page)).toHaveCSS("background-color", "rgb(77, 123, 247)");
  await expect(toggle(page)).toHaveAttribute("title", "切换浅色");
  await expect(toggle(page).locator("svg")).toHaveClass(/lucide-sun/);
  await openFiles(page, "kept.xlsx");

  await page.reload();
  await expect(page.locator("html")).toHaveAttribute("data-theme", "dark");
  await expect(body(page)).toHaveCSS("background-color", "rgb(14, 19, 32)");
  expect(await recentNames(page)).toEqual(["kept.xlsx"]);
  await expect(page.locator(".ov-tab")).toHaveCount(0);

  const second = await context.newPage();
  await second.goto("/");
  await expect(second.locator("html")).toHaveAttribute("data-theme", "dark");
  expect(await recentNames(second)).toEqual(["kept.xlsx"]);
  await toggle(second).click();
  await expect(second.locator("html")).toHaveAttribute("data-theme", "light");
  expect(await second.evaluate(() => localStorage.getItem("ov_theme"))).toBe("light");
  await expect(body(second)).toHaveCSS("background-color", "rgb(247, 249, 252)");
});

test("an unknown stored theme is applied as it stands and toggles to light", async ({ page }) => {
  await page.addInitScript(() => {
    if (!sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("ov_theme", "sepia");
    }
  });
  await page.goto("/");
  await expect(page.locator("html")).toHaveAttribute("data-theme", "sepia");
  // Light tokens apply to anything but "dark".
  await expect(body(page)).toHaveCSS("background-color", "rgb(247, 249, 252)");
  await expect(toggle(page)).toHaveAttribute("title", "切换浅色");
  await toggle(page).click();
  await expect(page.locator("html")).toHaveAttribute("data-theme", "light");
});

test("the shared control classes react to the pointer as designed", async ({ page }) => {
  await page.goto("/");
  // Controls that the views use, placed on the page with the shared classes only.
  await page.evaluate(() => {
    const row = document.createElement("div");
    row.id = "controls";
    row.style.cssText = "position:fixed;left:300px;top:300px;display:flex;gap:8px";
    row.innerHTML =
      '<button class="icon-btn active" id="active">A</button>' +
      '<button class="btn" id="plain">Plain</button>' +
      '<button class="btn danger" id="danger">Delete</button>' +
      '<button class="btn primary" id="primary">Go</button>' +
      '<div class="separator" id="sep"></div>';
    document.body.appendChild(row);
  });
  const control = (id: string) => page.locator(`#${id}`);
  const cases: [string, string, string, string][] = [
    // id, background idle, background under the pointer, text colour under the pointer
    ["active", "rgb(46, 91, 240)", "rgb(46, 91, 240)", "rgb(255, 255, 255)"],
    ["plain", "rgb(238, 242, 248)", "rgb(226, 232, 241)", "rgb(26, 34, 51)"],
    ["danger", "rgb(229, 72, 77)", "rgb(229, 72, 77)", "rgb(255, 255, 255)"],
    ["primary", "rgb(46, 91, 240)", "rgb(30, 72, 214)", "rgb(255, 255, 255)"],
  ];
  for (const [id, idle, hover, colour] of cases) {
    await page.mouse.move(0, 799);
    await expect(control(id)).toHaveCSS("background-color", idle);
    await control(id).hover();
    await expect(control(id)).toHaveCSS("background-color", hover);
    await expect(control(id)).toHaveCSS("color", colour);
  }
  await expect(control("plain")).toHaveCSS("height", "32px");
  await expect(control("plain")).toHaveCSS("font-size", "13px");
  await expect(control("active")).toHaveCSS("width", "32px");
  await expect(control("sep")).toHaveCSS("width", "1px");
  await expect(control("sep")).toHaveCSS("height", "20px");
  await expect(control("sep")).toHaveCSS("background-color", "rgb(226, 232, 241)");
});

test("the page fills the window with the header, sidebar, tab strip and main area", async ({
  page,
}) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto("/");
  const box = async (selector: string) => (await page.locator(selector).boundingBox())!;
  expect(await box(".ov-header")).toMatchObject({ x: 0, y: 0, width: 1200, height: 48 });
  expect(await box(".ov-sidebar")).toMatchObject({ x: 0, y: 48, width: 240, height: 752 });
  const strip = await box(".ov-tabstrip");
  expect(strip).toMatchObject({ x: 240, y: 48, width: 960 });
  expect(strip.height).toBeGreaterThanOrEqual(40);
  const main = await box(".ov-main");
  expect(main).toMatchObject({ x: 240, y: strip.y + strip.height, width: 960 });
  expect(main.y + main.height).toBe(800);
  await expect(page.locator("body")).toHaveCSS("font-size", "14px");
  await expect(page.locator("html")).toHaveAttribute("lang", "zh-CN");
  await expect(page).toHaveTitle("Orvane办公 · 轻量全格式读改");
});
