// The WebAssembly module itself, under node, played as the AudioWorklet plays it (quanta of 128
// frames, the controls taken at once before the first): the same bits as the LV2 edition through
// tavrenix-render, at three rates, and what the C interface does with what it must refuse.
import assert from "node:assert/strict";
import { test } from "node:test";
import * as support from "./support.mjs";

const { presets } = await support.table();

for (const rate of support.rates) {
  test(`the module plays the LV2 edition's bits at ${rate} Hz`, async () => {
    const samples = support.testSignal(rate);
    const input = support.writeInput(`in-${rate}.wav`, samples, rate);
    for (const values of support.settings) {
      const native = support.nativeRender(input, values, { tail: 0.1 });
      const ours = await support.moduleRender(samples, rate, values, { tail: 0.1 });
      assert.equal(support.firstDifference(ours, native), null, support.label(values));
    }
    for (const preset of presets) {
      const native = support.nativeRender(input, {}, { preset: preset.label });
      const ours = await support.moduleRender(samples, rate, preset.values);
      assert.equal(support.firstDifference(ours, native), null, preset.label);
    }
  });
}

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
