import { FolderOpen, Moon, Save, Sun } from "lucide-preact";
import type { Theme } from "./theme";

export const SAVE_HINT = "请在文档视图中使用「保存 / 另存为」";

interface HeaderProps {
  theme: Theme;
  onOpen: () => void;
  onToggleTheme: () => void;
}

export function Header({ theme, onOpen, onToggleTheme }: HeaderProps) {
  const light = theme === "light";
  return (
    <header
      class="ov-header"
      style={{
        height: 48,
        flexShrink: 0,
        display: "flex",
        alignItems: "center",
        gap: 8,
        padding: "0 12px",
        background: "var(--card)",
        borderBottom: "1px solid var(--border)",
      }}
    >
      <div style={{ flex: 1 }} />
      <button class="btn" onClick={onOpen}>
        <FolderOpen size={16} />
        打开
      </button>
      <button class="icon-btn" title="保存" onClick={() => window.alert(SAVE_HINT)}>
        <Save size={18} />
      </button>
      <div class="separator" />
      <button
        class="icon-btn"
        title={light ? "切换深色" : "切换浅色"}
        onClick={onToggleTheme}
      >
        {light ? <Moon size={18} /> : <Sun size={18} />}
      </button>
    </header>
  );
}
