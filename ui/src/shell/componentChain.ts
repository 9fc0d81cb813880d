import { Fragment, options, type VNode } from "preact";

// Preact reports the chain of components only in its debug build. This hook records it in
// every build: it wraps the internal error dispatcher (`__e`, the one preact/debug wraps)
// and hands the chain to error boundaries as `componentStack`.

interface InternalVNode extends VNode {
  /** The parent vnode. */
  __?: InternalVNode | null;
}

type ErrorDispatcher = (
  error: unknown,
  vnode: InternalVNode,
  oldVNode?: InternalVNode,
  errorInfo?: { componentStack?: string },
) => void;

function nameOf(vnode: InternalVNode): string | null {
  const type = vnode.type as unknown;
  if (typeof type === "string") return type;
  if (type === Fragment) return null;
  if (typeof type === "function") {
    const fn = type as { displayName?: string; name?: string };
    return fn.displayName || fn.name || "Anonymous";
  }
  return null;
}

/** "\n    in Inner\n    in Outer…", innermost first, as React formats it. */
export function componentChainOf(vnode: InternalVNode | null | undefined): string {
  let chain = "";
  for (let v = vnode; v; v = v.__) {
    const name = nameOf(v);
    if (name !== null) chain += `\n    in ${name}`;
  }
  return chain;
}

let installed = false;

export function installComponentChain(): void {
  if (installed) return;
  installed = true;
  const hooks = options as unknown as { __e: ErrorDispatcher };
  const dispatch = hooks.__e;
  hooks.__e = (error, vnode, oldVNode, errorInfo) => {
    const info = { ...errorInfo };
    info.componentStack ??= componentChainOf(vnode);
    dispatch(error, vnode, oldVNode, info);
  };
}
