import { Clock, Plus } from "lucide-preact";
import { FileIcon } from "./FileIcon";
import type { RecentFile } from "./recents";

interface SidebarProps {
  recents: readonly RecentFile[];
  onOpen: () => void;
}

function RecentEntry({ recent }: { recent: RecentFile }) {
  // Entries only show what was opened: they have no action.
  return (
    <div
      class="ov-recent"
      title={recent.path ?? recent.name}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        padding: "8px 10px",
        borderRadius: "var(--radius-sm)",
        cursor: "default",
      }}
    >
      <FileIcon ext={recent.ext} size={16} colored />
      <span
        style={{
          fontSize: 13,
          whiteSpace: "nowrap",
          overflow: "hidden",
          textOverflow: "ellipsis",
          minWidth: 0,
        }}
      >
        {recent.name}
      </span>
    </div>
  );
}

export function Sidebar({ recents, onOpen }: SidebarProps) {
  return (
    <aside
      class="ov-sidebar"
      style={{
        width: 240,
        flexShrink: 0,
        display: "flex",
        flexDirection: "column",
        background: "var(--card)",
        borderRight: "1px solid var(--border)",
      }}
    >
      <div style={{ padding: 14 }}>
        <button
          class="btn primary"
          style={{ width: "100%", justifyContent: "center" }}
          onClick={onOpen}
        >
          <Plus size={16} />
          打开文件
        </button>
      </div>
      <div
        style={{
          display: "flex",
          alignItems: "center",
          gap: 6,
          padding: "8px 14px",
          color: "var(--muted-fg)",
          fontSize: 12,
          fontWeight: 600,
        }}
      >
        <Clock size={14} />
        最近文件
      </div>
      <div
        class="ov-recents"
        style={{ flex: 1, minHeight: 0, overflowY: "auto", padding: "0 8px 12px" }}
      >
        {recents.length === 0 ? (
          <div style={{ padding: 12, fontSize: 12, color: "var(--muted-fg)" }}>暂无记录</div>
        ) : (
          recents.map((recent, i) => <RecentEntry key={i} recent={recent} />)
        )}
      </div>
    </aside>
  );
}
