import { useEffect, useRef } from "preact/hooks";

/**
 * A ref that holds true while the component is mounted: work still running when a view
 * goes away (a save, a load) checks it and then changes nothing.
 */
export function useAlive(): { readonly current: boolean } {
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  return alive;
}
