import { render } from "preact";
import { Workspace } from "./shell/Workspace";
import { loadEngine } from "./engine/bridge";
import { prepareConverter } from "./engine/wordConverter";
import "./shell/style.css";

render(<Workspace />, document.getElementById("root")!);

// Prove the engine bridge at start-up; views load it again on demand. The Word converter's
// worker then gets the compiled engine while the page is idle, so the first document does
// not wait for it.
loadEngine().then(
  (engine) => {
    document.documentElement.setAttribute("data-engine", engine.engineVersion());
    const prepare = () => void prepareConverter();
    if ("requestIdleCallback" in window) requestIdleCallback(prepare);
    else setTimeout(prepare, 200);
  },
  (error: unknown) => console.error("engine failed to load", error),
);
