import { render } from "preact";
import { Workspace } from "./shell/Workspace";
import { loadEngine } from "./engine/bridge";
import "./shell/style.css";

render(<Workspace />, document.getElementById("root")!);

// Prove the engine bridge at start-up; views load it again on demand.
loadEngine().then(
  (engine) => document.documentElement.setAttribute("data-engine", engine.engineVersion()),
  (error: unknown) => console.error("engine failed to load", error),
);
