import { expect, test } from "@playwright/test";
import * as XLSX from "xlsx";
import { openFiles } from "./workspace";

// The save operation as a document view uses it: the workbook view's save button.

function workbook(): Buffer {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([["a", 1]]), "Sheet1");
  return XLSX.write(book, { type: "buffer", bookType: "xlsx" });
}

test("a download carries the file name and its address is released 4000 ms later", async ({
  page,
}) => {
  // Records when each download address is handed over and when it is released.
  await page.addInitScript(() => {
    const times: Record<string, { clicked?: number; revoked?: number; name?: string }> = {};
    (window as unknown as { downloadTimes: typeof times }).downloadTimes = times;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function (this: HTMLAnchorElement) {
      if (this.href.startsWith("blob:")) {
        times[this.href] = { clicked: performance.now(), name: this.download };
      }
      click.call(this);
    };
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (url: string) => {
      if (times[url]) times[url].revoked = performance.now();
      revoke(url);
    };
  });
  await page.goto("/");
  await openFiles(page, { name: "季度 报表.xlsx", buffer: workbook() });
  const save = page.getByRole("button", { name: /保存 \/ 另存为 xlsx/ });
  await expect(save).toBeEnabled();
  const download = page.waitForEvent("download");
  await save.click();
  expect((await download).suggestedFilename()).toBe("季度 报表.xlsx");

  const times = () =>
    page.evaluate(() =>
      Object.values(
        (window as unknown as { downloadTimes: Record<string, object> }).downloadTimes,
      ),
    ) as Promise<{ clicked: number; revoked?: number; name: string }[]>;
  await expect.poll(async () => (await times())[0]?.revoked, { timeout: 15_000 }).toBeDefined();
  const [handover] = await times();
  expect(handover!.name).toBe("季度 报表.xlsx");
  const lifetime = handover!.revoked! - handover!.clicked;
  expect(lifetime).toBeGreaterThanOrEqual(4000);
  // Generous above: timers run late on a busy machine, never early.
  expect(lifetime).toBeLessThan(7000);
});
