// The node's memory over a long render: ten minutes of sound at 48 kHz through one node in an
// OfflineAudioContext, paused each minute to read the resident memory of the browser's renderer
// processes, where the worklet plays. The rendered output grows as it is written (eight bytes a
// frame), and the browser takes more of its own in its first long renders: so a render through a
// GainNode comes first, to warm the page up, and then Tavrenix's and the GainNode's again, which
// shows what the browser's render alone grows by. Tavrenix's may grow no more than that (or than
// the output's own bytes, where the browser reused some of its memory) and a little noise: a node that kept 50 bytes a block would grow 1 MiB a minute beyond it.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, test } from "node:test";
import { openPage } from "./browser.mjs";
import * as support from "./support.mjs";

const RATE = 48000;
const MINUTES = 10;
const NOISE = 4 * 2 ** 20; // bytes: how far two such renders differ by chance

let site;
let page;
let cdp;

before(async () => {
  site = await openPage(support.site);
  page = site.page;
  cdp = await site.browser.newBrowserCDPSession();
});

after(async () => {
  await site?.close();
});

async function rendererBytes() {
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  let bytes = 0;
  for (const { id, type } of processInfo) {
    if (type !== "renderer") continue;
    const status = fs.readFileSync(`/proc/${id}/status`, "utf8");
    bytes += Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) * 1024;
  }
  return bytes;
}

let marks = [];

// How far the renderer's memory grew from the third mark (two minutes in) to the last of a render through the
// node that `graph` ("tavrenix" or "gain") names.
async function growth(graph) {
  marks = [];
  await page.evaluate(
    async ({ rate, minutes, graph }) => {
      const { createTavrenixNode } = await import("./tavrenix.js");
      const context = new OfflineAudioContext(2, rate * 60 * minutes, rate);
      const noise = context.createBuffer(1, rate, rate);
      noise.getChannelData(0).forEach((_, i, a) => (a[i] = Math.sin(i * 12.9898) * 0.5));
      const source = new AudioBufferSourceNode(context, { buffer: noise, loop: true });
      const node =
        graph === "tavrenix"
          ? await createTavrenixNode(context, { controls: { feedback: 90, sweep_time: 300 } })
          : new GainNode(context);
      source.connect(node).connect(context.destination);
      source.start();
      for (let minute = 1; minute < minutes; minute += 1) {
        context.suspend(minute * 60).then(async () => {
          await window.mark(minute * 60);
          await context.resume();
        });
      }
      const rendered = await context.startRendering();
      const left = rendered.getChannelData(0);
      if (!left.every(Number.isFinite)) throw new Error("a sample is not finite");
    },
    { rate: RATE, minutes: MINUTES, graph },
  );
  assert.equal(marks.length, MINUTES - 1);
  return marks[marks.length - 1].bytes - marks[1].bytes;
}

test("the node's memory does not grow over a ten-minute render", async () => {
  await page.exposeFunction("mark", async (seconds) => {
    marks.push({ seconds, bytes: await rendererBytes() });
  });
  await growth("gain");
  const ours = await growth("tavrenix");
  const reference = await growth("gain");
  const mib = (b) => (b / 2 ** 20).toFixed(1);
  console.log(
    `memory: Tavrenix's render grew ${mib(ours)} MiB, a GainNode's ${mib(reference)} MiB`,
  );
  // The output itself, eight bytes a frame, is written whatever the browser reuses.
  const output = (marks[marks.length - 1].seconds - marks[1].seconds) * RATE * 8;
  const allowed = Math.max(reference, output) + NOISE;
  assert.ok(ours < allowed, `grew ${mib(ours)} MiB against ${mib(reference)} MiB`);
});
