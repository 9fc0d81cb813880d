import { fillCentredColumn } from "./layout";

export function Welcome({ onOpen }: { onOpen: () => void }) {
  return (
    <div
      class="ov-welcome"
      style={{
        ...fillCentredColumn,
        gap: 16,
        color: "var(--muted-fg)",
      }}
    >
      <div style={{ fontSize: 18, fontWeight: 600, color: "var(--fg)" }}>
        Orvane办公 · 轻量全格式读改
      </div>
      <div style={{ fontSize: 13 }}>
        打开一个 Word / Excel / PPT / PDF，做轻量修改与批注
      </div>
      <button class="btn primary" onClick={onOpen}>
        打开文件
      </button>
      <div style={{ fontSize: 12, maxWidth: 420, textAlign: "center", lineHeight: 1.8 }}>
        隐私优先：所有解析与编辑均在本地完成，无需登录、不上传云端。
      </div>
    </div>
  );
}
Welcome.displayName = "Welcome";
