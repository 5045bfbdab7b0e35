// renderOffline in headless Chromium, through an OfflineAudioContext and the AudioWorklet: the
// same bits as the LV2 edition through tavrenix-render over the table of settings and the
// factory presets at 44.1, 48 and 96 kHz, with a tail; and the renders a page may ask for that
// have nothing, or nothing finite, in them.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openPage } from "./browser.mjs";
import * as support from "./support.mjs";

let site;
let page;

before(async () => {
  site = await openPage(support.site);
  page = site.page;
  await page.evaluate(async () => {
    window.tavrenix = await import("./tavrenix.js");
  });
});

after(async () => {
  await site?.close();
});

// renderOffline in the page, its channels back as arrays of floats.
async function renderInPage(samples, rate, controls, options) {
  const out = await page.evaluate(
    async ({ samples, rate, controls, options }) => {
      const r = await window.tavrenix.renderOffline(
        Float32Array.from(samples),
        rate,
        controls,
        options,
      );
      return { left: Array.from(r.left), right: Array.from(r.right) };
    },
    { samples: Array.from(samples), rate, controls, options },
  );
  return { left: Float32Array.from(out.left), right: Float32Array.from(out.right) };
}

for (const rate of support.rates) {
  test(`renderOffline plays the LV2 edition's bits at ${rate} Hz`, async () => {
    const samples = support.testSignal(rate);
    const input = support.writeInput(`browser-${rate}.wav`, samples, rate);
    for (const values of support.settings) {
      const native = support.nativeRender(input, values, { tail: 0.25 });
      const ours = await renderInPage(samples, rate, values, { tail: 0.25 });
      assert.equal(support.firstDifference(ours, native), null, support.label(values));
    }
    const presets = await page.evaluate(() => window.tavrenix.presets.map((p) => p.label));
    for (const preset of presets) {
      const native = support.nativeRender(input, { feedback: 60 }, { preset });
      const ours = await renderInPage(samples, rate, { feedback: 60 }, { preset });
      assert.equal(support.firstDifference(ours, native), null, preset);
    }
  });
}

test("Chromium runs the SIMD form, and the portable form there plays the same bits", async () => {
  assert.equal(await page.evaluate(() => window.tavrenix.lanes), "simd");
  const rate = 48000;
  const samples = support.testSignal(rate);
  const input = support.writeInput(`portable-${rate}.wav`, samples, rate);
  for (const values of support.settings) {
    const native = support.nativeRender(input, values);
    const ours = await renderInPage(samples, rate, values, { lanes: "portable" });
    assert.equal(support.firstDifference(ours, native), null, support.label(values));
  }
});

test("controls moved while the node plays ramp as the module's do at the same blocks", async () => {
  const rate = 48000;
  const samples = support.testSignal(rate, 1);
  const moves = [
    { block: 40, symbol: "delay", value: 1 },
    { block: 41, symbol: "feedback", value: 90 },
    { block: 150, symbol: "sweep", value: 1 },
    { block: 200, symbol: "pan", value: -80 },
    { block: 260, symbol: "sweep_time", value: 500 },
  ];
  const played = await page.evaluate(
    async ({ samples, rate, moves }) => {
      const input = Float32Array.from(samples);
      const context = new OfflineAudioContext(2, input.length, rate);
      const node = await window.tavrenix.createTavrenixNode(context, { controls: { range: 1 } });
      // Just before the block's first frame: a k-rate value is read at the start of a quantum.
      for (const m of moves) {
        node.parameters.get(m.symbol).setValueAtTime(m.value, (m.block * 128 - 0.5) / rate);
      }
      const buffer = context.createBuffer(1, input.length, rate);
      buffer.copyToChannel(input, 0);
      const source = new AudioBufferSourceNode(context, { buffer });
      source.connect(node).connect(context.destination);
      source.start(0);
      const out = await context.startRendering();
      return { left: Array.from(out.getChannelData(0)), right: Array.from(out.getChannelData(1)) };
    },
    { samples: Array.from(samples), rate, moves },
  );
  const node = { left: Float32Array.from(played.left), right: Float32Array.from(played.right) };
  const module = await support.moduleRender(samples, rate, { range: 1 }, { moves });
  assert.equal(support.firstDifference(node, module), null);
});

test("renderOffline refuses what it cannot render, in one line naming it", async () => {
  const cases = [
    ["plain array", 44100, {}, {}, /Float32Array/],
    ["floats", NaN, {}, {}, /no sample rate/],
    ["floats", 4000, {}, {}, /does not play at 4000 Hz/],
    ["floats", 44100, { flange: 1 }, {}, /no control "flange"/],
    ["floats", 44100, { delay: NaN }, {}, /"delay" needs a finite number/],
    ["floats", 44100, {}, { tail: -1 }, /tail needs a finite number/],
    ["floats", 44100, {}, { preset: "Loud" }, /no preset "Loud"/],
  ];
  for (const [samples, rate, controls, options, message] of cases) {
    const error = await page.evaluate(
      async ({ samples, rate, controls, options }) => {
        try {
          const input = samples === "floats" ? new Float32Array(4) : [1, 2, 3, 4];
          await window.tavrenix.renderOffline(input, rate, controls, options);
          return null;
        } catch (e) {
          return e.message;
        }
      },
      { samples, rate, controls, options },
    );
    assert.match(error ?? "rendered", message, `${samples} at ${rate}`);
    assert.doesNotMatch(error, /\n/);
  }
  const empty = await page.evaluate(async () => {
    const r = await window.tavrenix.renderOffline(new Float32Array(0), 44100, {}, { tail: 0 });
    return [r.left.length, r.right.length];
  });
  assert.deepEqual(empty, [0, 0]);
});
