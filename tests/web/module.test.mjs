// The WebAssembly module itself, under node, played as the AudioWorklet plays it (quanta of 128
// frames, the controls taken at once before the first): the same bits as the LV2 edition through
// tavrenix-render, at three rates, and what the C interface does with what it must refuse.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import { wasiImports } from "../../web/wasi.js";
import * as support from "./support.mjs";

const table = pathToFileURL(path.join(support.site, "tavrenix-table.js"));
const { controls, presets } = await import(table.href);

const bytes = fs.readFileSync(path.join(support.site, "tavrenix.wasm"));

function load() {
  const module = new WebAssembly.Module(bytes);
  let memory = null;
  const instance = new WebAssembly.Instance(
    module,
    wasiImports(module, () => memory),
  );
  memory = instance.exports.memory;
  instance.exports._initialize();
  return { api: instance.exports, memory };
}

function render({ api, memory }, samples, rate, values, tail = 0) {
  const handle = api.tavrenix_create(rate);
  assert.notEqual(handle, 0);
  for (const c of controls) {
    if (c.symbol in values) api.tavrenix_set_control(handle, c.index, values[c.symbol], 0);
  }
  const frames = samples.length + Math.round(tail * rate);
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  const view = (at) => new Float32Array(memory.buffer, at, 128);
  const [input, l, r] = [api.tavrenix_input, api.tavrenix_left, api.tavrenix_right].map((f) =>
    view(f(handle)),
  );
  for (let done = 0; done < frames; done += 128) {
    const n = Math.min(128, frames - done);
    input.fill(0);
    input.set(samples.subarray(Math.min(done, samples.length), Math.min(done + n, samples.length)));
    api.tavrenix_run(handle, n);
    left.set(l.subarray(0, n), done);
    right.set(r.subarray(0, n), done);
  }
  api.tavrenix_free(handle);
  return { left, right };
}

for (const rate of support.rates) {
  test(`the module plays the LV2 edition's bits at ${rate} Hz`, () => {
    const wasm = load();
    const samples = support.testSignal(rate);
    const input = support.writeInput(`in-${rate}.wav`, samples, rate);
    for (const values of support.settings) {
      const native = support.nativeRender(input, values, { tail: 0.1 });
      const ours = render(wasm, samples, rate, values, 0.1);
      assert.equal(support.firstDifference(ours, native), null, support.label(values));
    }
    for (const preset of presets) {
      const native = support.nativeRender(input, {}, { preset: preset.label });
      const ours = render(wasm, samples, rate, preset.values);
      assert.equal(support.firstDifference(ours, native), null, preset.label);
    }
  });
}

test("the C interface refuses what it cannot play and ignores what it cannot take", () => {
  const { api } = load();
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
