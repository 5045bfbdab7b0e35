// Headless Chromium (Debian's, driven by playwright-core, which downloads no browser) on a page
// served from the build's site folder by a plain static server on 127.0.0.1.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { chromium } from "playwright-core";

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

// Serves the files of `root` (and nothing above it) until close().
export async function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(root, name.endsWith("/") ? `${name}index.html` : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "content-type": types[path.extname(file)] ?? "application/octet-stream",
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// playwright-core starts the browser on a fresh profile of its own in a temporary folder, and
// passes --no-sandbox where the user is root.
export async function launch() {
  const browser = await chromium.launch({
    executablePath: process.env.TAVRENIX_CHROMIUM ?? "/usr/bin/chromium",
    args: [
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      "--autoplay-policy=no-user-gesture-required",
    ],
  });
  return { browser, close: () => browser.close() };
}

// The site at `root` served, the browser started and one page open on it (in a context with
// `contextOptions`), its script errors on the test's output; close() ends all three.
export async function openPage(root, contextOptions = {}) {
  const server = await serve(root);
  const chromium = await launch();
  const context = await chromium.browser.newContext(contextOptions);
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error(`page: ${error.message}`));
  await page.goto(server.url);
  return {
    page,
    browser: chromium.browser,
    close: async () => {
      await chromium.close();
      server.close();
    },
  };
}
