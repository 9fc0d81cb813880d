import { render } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ErrorGuard } from "../../src/shell/ErrorGuard";

let failures = 0;
function Fragile() {
  if (failures > 0) {
    failures--;
    throw new Error("drawing failed: bad cell");
  }
  return <p>drawn</p>;
}

function Panel({ children }: { children: preact.ComponentChildren }) {
  return <section>{children}</section>;
}

describe("ErrorGuard", () => {
  const host = document.createElement("div");
  afterEach(() => {
    render(null, host);
    vi.restoreAllMocks();
  });

  it("logs the failure with its component chain, shows it and recovers on 重试", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    failures = 1;
    act(() => {
      render(<ErrorGuard><Panel><Fragile /></Panel></ErrorGuard>, host);
    });

    expect(log).toHaveBeenCalledTimes(1);
    const [prefix, error, chain] = log.mock.calls[0]!;
    expect(prefix).toBe("[ErrorBoundary]");
    expect((error as Error).message).toBe("drawing failed: bad cell");
    expect(chain).toMatch(/in Fragile[\s\S]*in section[\s\S]*in Panel[\s\S]*in ErrorGuard/);
    expect(host.textContent).toContain("界面出现异常，已安全拦截");
    expect(host.textContent).toContain("drawing failed: bad cell");

    act(() => host.querySelector("button")!.click());
    expect(host.textContent).toBe("drawn");
  });

  it("keeps the notice while its content changes, until 重试", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let show: (which: string) => void = () => {};
    function Switcher() {
      const [which, setWhich] = useState("a");
      show = setWhich;
      return <ErrorGuard>{which === "a" ? <Fragile key="a" /> : <p key="b">other</p>}</ErrorGuard>;
    }
    failures = 1;
    act(() => {
      render(<Switcher />, host);
    });
    act(() => show("b"));
    expect(host.textContent).toContain("界面出现异常，已安全拦截");
    act(() => host.querySelector("button")!.click());
    expect(host.textContent).toBe("other");
  });
});
