// The WebAssembly module itself, under node, played as the AudioWorklet plays it (quanta of 128
// frames, the controls taken at once before the first): the same bits as the LV2 edition through
// tavrenix-render, at three rates, and what the C interface does with what it must refuse.
import assert from "node:assert/strict";
import { test } from "node:test";
import * as support from "./support.mjs";

const { presets } = await support.table();

// The name of the form of the lanes a module runs, as it reports it.
function lanesOf(form) {
  const { api, memory } = support.loadModule(form);
  const text = new Uint8Array(memory.buffer, api.tavrenix_lanes(), 32);
  return String.fromCharCode(...text.subarray(0, text.indexOf(0)));
}

test("each module runs its own form of the lanes", () => {
  assert.equal(lanesOf("portable"), "portable");
  assert.equal(lanesOf("simd"), "WebAssembly SIMD");
});

for (const [form, rate] of Object.keys(support.modules).flatMap((f) =>
  support.rates.map((r) => [f, r]),
)) {
  test(`the ${form} module plays the LV2 edition's bits at ${rate} Hz`, async () => {
    const samples = support.testSignal(rate);
    const input = support.writeInput(`in-${rate}.wav`, samples, rate);
    for (const values of support.settings) {
      const native = support.nativeRender(input, values, { tail: 0.1 });
      const ours = await support.moduleRender(samples, rate, values, { tail: 0.1, lanes: form });
      assert.equal(support.firstDifference(ours, native), null, support.label(values));
    }
    for (const preset of presets) {
      const native = support.nativeRender(input, {}, { preset: preset.label });
      const ours = await support.moduleRender(samples, rate, preset.values, { lanes: form });
      assert.equal(support.firstDifference(ours, native), null, preset.label);
    }
  });
}

// Where the lanes' forms differ most: a tail that fades through the subnormal range (each form
// keeps subnormals out of what it stores by its own arithmetic), and input that is not finite
// (read as +0 in every form).
test("both modules play the LV2 edition's bits on a fading tail and on non-finite input", async () => {
  const rate = 44100;
  const impulse = new Float32Array(rate * 4);
  impulse[0] = 1;
  const wild = support.testSignal(rate);
  for (let i = 7; i < wild.length; i += 331) wild[i] = [NaN, Infinity, -Infinity][i % 3];
  const cases = [
    { name: "tail", samples: impulse, values: { feedback: 99, sweep: 0, effect: 100 } },
    { name: "non-finite", samples: wild, values: { feedback: 90 } },
  ];
  for (const { name, samples, values } of cases) {
    const native = support.nativeRender(support.writeInput(`${name}.wav`, samples, rate), values);
    for (const lanes of Object.keys(support.modules)) {
      const ours = await support.moduleRender(samples, rate, values, { lanes });
      assert.equal(support.firstDifference(ours, native), null, `${name}, ${lanes}`);
    }
  }
});

test("the C interface refuses what it cannot play and ignores what it cannot take", () => {
  const { api } = support.loadModule();
  for (const rate of [0, -44100, Number.NaN, Infinity, 1000, 1e9]) {
    assert.equal(api.tavrenix_create(rate), 0, `rate ${rate}`);
  }
  const handle = api.tavrenix_create(44100);
  for (const [index, value] of [
    [-1, 0],
    [7, 0],
    [2 ** 31 - 1, 0],
    [0, Number.NaN],
  ]) {
    assert.equal(api.tavrenix_set_control(handle, index, value, 1), 0, `${index}=${value}`);
  }
  assert.equal(api.tavrenix_set_control(handle, 2, Infinity, 1), 1);
  for (const frames of [0, -5, 2 ** 31 - 1]) api.tavrenix_run(handle, frames);
  assert.equal(api.tavrenix_set_control(0, 0, 1, 0), 0);
  api.tavrenix_run(0, 128);
  api.tavrenix_free(handle);
});
