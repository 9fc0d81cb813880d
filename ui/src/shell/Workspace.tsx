import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { ErrorGuard } from "./ErrorGuard";
import { Header } from "./Header";
import { ACCEPTED_TYPES, readPickedFile } from "./openFile";
import { addRecent, loadRecents, storeRecents, type RecentFile } from "./recents";
import { Sidebar } from "./Sidebar";
import { TabStrip } from "./TabStrip";
import { closeTab, NO_TABS, openTab, selectTab, type TabsState } from "./tabs";
import { applyTheme, loadTheme, nextTheme } from "./theme";
import { DocumentViewFor } from "./views";
import { Welcome } from "./Welcome";

export function Workspace() {
  const [theme, setTheme] = useState(loadTheme);
  const [recents, setRecents] = useState<RecentFile[]>(loadRecents);
  const [tabs, setTabs] = useState<TabsState>(NO_TABS);
  const recentsRef = useRef(recents);
  const picker = useRef<HTMLInputElement>(null);

  // Applied before the first paint and again at every change.
  useLayoutEffect(() => applyTheme(theme), [theme]);

  const openFile = () => {
    const input = picker.current;
    if (!input) return;
    input.value = ""; // so that picking the same file again still reports a change
    input.click();
  };

  const onPicked = async () => {
    const picked = picker.current?.files?.[0];
    if (!picked) return; // cancelled
    const file = await readPickedFile(picked);
    if (!file) return; // unreadable: nothing happens
    const now = Date.now();
    setTabs((state) => openTab(state, file, now));
    const next = addRecent(recentsRef.current, { name: file.name, ext: file.ext, lastOpen: now });
    recentsRef.current = next;
    storeRecents(next);
    setRecents(next);
  };

  const active = tabs.tabs.find((t) => t.id === tabs.activeId);

  return (
    <div style={{ height: "100%", display: "flex", flexDirection: "column" }}>
      <Header
        theme={theme}
        onOpen={openFile}
        onToggleTheme={() => setTheme((t) => nextTheme(t))}
      />
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
        <Sidebar recents={recents} onOpen={openFile} />
        <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }}>
          <TabStrip
            tabs={tabs.tabs}
            activeId={tabs.activeId}
            onSelect={(id) => setTabs((state) => selectTab(state, id))}
            onClose={(id) => setTabs((state) => closeTab(state, id))}
          />
          <main
            class="ov-main"
            style={{
              flex: 1,
              minHeight: 0,
              overflow: "hidden",
              display: "flex",
              flexDirection: "column",
              background: "var(--muted)",
            }}
          >
            <ErrorGuard>
              {active ? (
                <DocumentViewFor key={`${active.id}#${tabs.activation}`} file={active.file} />
              ) : (
                <Welcome onOpen={openFile} />
              )}
            </ErrorGuard>
          </main>
        </div>
      </div>
      <input
        ref={picker}
        type="file"
        accept={ACCEPTED_TYPES}
        style={{ display: "none" }}
        onChange={() => void onPicked()}
      />
    </div>
  );
}
Workspace.displayName = "Workspace";
