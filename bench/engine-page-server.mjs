// A local server for the benchmarks that run the page's engine wrapper in Chromium: the
// engine build under /engine/, the wrapper compiled to JavaScript under /js/ (its import
// of the engine module pointed at /engine/), `html` at /, and any other path that
// `route(path)` names a file for.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { extname, join } from "node:path";

const types = { ".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm" };

/** Resolves with the server and its origin once it listens on a free local port. */
export async function serveEnginePage({ jsDir, html, route }) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    let file;
    if (path.startsWith("/engine/")) file = join(process.env.ORVANE_WASM_DIR, path.slice(8));
    else if (path.startsWith("/js/")) file = join(jsDir, path.slice(4));
    else if (path === "/") {
      res.writeHead(200, { "content-type": "text/html" }).end(html);
      return;
    } else file = route(path);
    try {
      let body = readFileSync(file);
      if (path === "/js/bridge.js") {
        body = body
          .toString()
          .replace(/from "[^"]*orvane-engine\.mjs"/, 'from "/engine/orvane-engine.mjs"')
          .replace(/import (\w+) from "[^"]*orvane-engine\.wasm\?url";/, 'const $1 = "/engine/orvane-engine.wasm";');
      }
      res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}
