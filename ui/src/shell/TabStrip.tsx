import { X } from "lucide-preact";
import { FileIcon } from "./FileIcon";
import type { Tab } from "./tabs";

interface TabStripProps {
  tabs: readonly Tab[];
  activeId: string | null;
  onSelect: (id: string) => void;
  onClose: (id: string) => void;
}

interface TabItemProps extends Pick<TabStripProps, "onSelect" | "onClose"> {
  tab: Tab;
  active: boolean;
}

function TabItem({ tab, active, onSelect, onClose }: TabItemProps) {
  return (
    <div
      class={active ? "ov-tab active" : "ov-tab"}
      role="tab"
      aria-selected={active}
      onClick={() => onSelect(tab.id)}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 6,
        padding: "6px 8px 6px 12px",
        borderRadius: "8px 8px 0 0",
        fontSize: 13,
        maxWidth: 200,
        flexShrink: 0,
        cursor: "pointer",
        background: active ? "var(--muted)" : "transparent",
        color: active ? "var(--fg)" : "var(--muted-fg)",
        borderTop: `2px solid ${active ? "var(--primary)" : "transparent"}`,
      }}
    >
      <FileIcon ext={tab.file.ext} size={14} colored={false} />
      <span
        style={{ whiteSpace: "nowrap", overflow: "hidden", textOverflow: "ellipsis", minWidth: 0 }}
      >
        {tab.file.name}
      </span>
      <button
        class="icon-btn ov-tab-close"
        style={{ width: 20, height: 20, flexShrink: 0 }}
        onClick={(event) => {
          event.stopPropagation();
          onClose(tab.id);
        }}
      >
        <X size={13} />
      </button>
    </div>
  );
}

export function TabStrip({ tabs, activeId, onSelect, onClose }: TabStripProps) {
  return (
    <div
      class="ov-tabstrip"
      role="tablist"
      style={{
        display: "flex",
        alignItems: "flex-end",
        gap: 2,
        minHeight: 40,
        flexShrink: 0,
        padding: "6px 8px 0",
        overflowX: "auto",
        overflowY: "hidden",
        background: "var(--card)",
        borderBottom: "1px solid var(--border)",
      }}
    >
      {tabs.map((tab) => (
        <TabItem
          key={tab.id}
          tab={tab}
          active={tab.id === activeId}
          onSelect={onSelect}
          onClose={onClose}
        />
      ))}
    </div>
  );
}
