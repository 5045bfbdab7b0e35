// What the browser edition's WebAssembly module costs, under node and in headless Chromium: the
// loop of bench/web_speed.cpp (one instance at 48 kHz, Sin sweep over noise, feedback 70 %, blocks
// of 128 frames) in both forms of the lanes, and in Chromium also renderOffline end to end (an
// OfflineAudioContext through the AudioWorklet). Prints ns per frame, the best of several rounds.
//   node bench/web_speed.mjs [SECONDS]      (TAVRENIX_WEB_BUILD: the web preset's build folder)
import fs from "node:fs";
import path from "node:path";
import { launch, serve } from "../tests/web/browser.mjs";
import { wasiImports } from "../web/wasi.js";

const seconds = Number(process.argv[2] ?? 20);
if (!(seconds > 0 && seconds <= 3600)) {
  console.error("web_speed.mjs: SECONDS is a number from 0 to 3600");
  process.exit(2);
}
// The least the browser edition may play at, in times real time at 48 kHz.
const TARGET_TIMES = 50;
const site = path.resolve(process.env.TAVRENIX_WEB_BUILD ?? "build/web", "site");

// The timed loop, self-contained so that it runs in the page as it is.
function timeModule(bytes, seconds, imports) {
  const module = new WebAssembly.Module(bytes);
  let memory = null;
  const instance = new WebAssembly.Instance(
    module,
    imports(module, () => memory),
  );
  memory = instance.exports.memory;
  const api = instance.exports;
  api._initialize();
  const handle = api.tavrenix_create(48000);
  api.tavrenix_set_control(handle, 2, 70, 0);
  const noise = Float32Array.from({ length: 48000 }, (_, i) => Math.sin(i * 12.9898) * 0.5);
  const input = new Float32Array(memory.buffer, api.tavrenix_input(handle), 128);
  const blocks = Math.floor((seconds * 48000) / 128);
  let best = Infinity;
  for (let round = 0; round < 5; round += 1) {
    const start = performance.now();
    for (let b = 0; b < blocks; b += 1) {
      const at = (b * 128) % (noise.length - 128);
      input.set(noise.subarray(at, at + 128));
      api.tavrenix_run(handle, 128);
    }
    best = Math.min(best, ((performance.now() - start) * 1e6) / (blocks * 128));
  }
  api.tavrenix_free(handle);
  return best;
}

const line = (where, ns) =>
  console.log(
    `${where}: ${ns.toFixed(2)} ns/frame, ${(1e9 / (ns * 48000)).toFixed(0)} x real time at 48 kHz`,
  );

// Both forms of the lanes the module comes in.
const files = { portable: "tavrenix.wasm", simd: "tavrenix-simd.wasm" };
for (const [form, file] of Object.entries(files)) {
  const bytes = fs.readFileSync(path.join(site, file));
  line(
    `WebAssembly (${form}) under node ${process.version}`,
    timeModule(bytes, seconds, wasiImports),
  );
}

const server = await serve(site);
const chromium = await launch();
try {
  const page = await chromium.browser.newPage();
  await page.goto(server.url);
  const version = chromium.browser.version();
  for (const [form, file] of Object.entries(files)) {
    const module = await page.evaluate(
      async ({ code, seconds, file }) => {
        const { wasiImports } = await import("./wasi.js");
        const bytes = await (await fetch(file)).arrayBuffer();
        return new Function(`return ${code}`)()(bytes, seconds, wasiImports);
      },
      { code: timeModule.toString(), seconds, file },
    );
    line(`WebAssembly (${form}) in Chromium ${version}`, module);
  }
  const offline = await page.evaluate(async (seconds) => {
    const { renderOffline } = await import("./tavrenix.js");
    const noise = Float32Array.from(
      { length: seconds * 48000 },
      (_, i) => Math.sin(i * 12.9898) * 0.5,
    );
    let best = Infinity;
    for (let round = 0; round < 3; round += 1) {
      const start = performance.now();
      await renderOffline(noise, 48000, { feedback: 70 });
      best = Math.min(best, ((performance.now() - start) * 1e6) / noise.length);
    }
    return best;
  }, seconds);
  line(`renderOffline (SIMD form) in Chromium ${version}`, offline);
  // The browser edition must play in real time with room to spare, end to end.
  const times = 1e9 / (offline * 48000);
  if (times < TARGET_TIMES) {
    console.error(
      `web_speed.mjs: renderOffline plays ${times.toFixed(0)} x real time, under ${TARGET_TIMES}`,
    );
    process.exitCode = 1;
  }
} finally {
  await chromium.close();
  server.close();
}
