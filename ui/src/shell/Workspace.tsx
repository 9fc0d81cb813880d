export function Workspace() {
  return <div>Orvane办公 · 轻量全格式读改</div>;
}
