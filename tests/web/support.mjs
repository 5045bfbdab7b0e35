// What the browser edition's tests share: the build they test, a test signal, the native
// renderer's renders through the LV2 edition, and bit-for-bit comparison.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { wasiImports } from "../../web/wasi.js";
import { decodeWav, encodeWav } from "../../web/wav.js";

// The web preset's build (the page and the modules), and the native build whose renderer and LV2
// edition they are held to.
export const build = path.resolve(process.env.TAVRENIX_WEB_BUILD ?? "build/web");
export const native = path.resolve(process.env.TAVRENIX_NATIVE_BUILD ?? "build/ci");
export const site = path.join(build, "site");
export const work = fs.mkdtempSync(path.join(os.tmpdir(), "tavrenix-web-"));

export const rates = [44100, 48000, 96000];

// Settings in the controls' units, by symbol, that reach every corner the paths have: each sweep
// shape, the ends of every range, feedback that rings, and the pan off centre.
export const settings = [
  {},
  { delay: 1.2, sweep: 1, feedback: 80 },
  { sweep: 0, delay: 0.05, effect: 100, feedback: 95 },
  { pan: -100, range: 1.5151515, sweep_time: 300, feedback: 100 },
  { pan: 37.5, effect: 3, sweep: 2, sweep_time: 20000, delay: 0.3 },
  { pan: 100, delay: 0, range: 0, sweep: 1, effect: 0.3 },
];

// Half a second of noise bursts, a swept tone and impulses, the same on every run.
export function testSignal(rate, seconds = 0.5) {
  const samples = new Float32Array(Math.round(rate * seconds));
  let seed = 12345;
  for (let i = 0; i < samples.length; i += 1) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    const noise = (seed / 2 ** 32) * 2 - 1;
    const t = i / rate;
    const burst = Math.floor(t * 8) % 2 === 0 ? 0.5 * noise : 0;
    samples[i] = burst + 0.3 * Math.sin(2 * Math.PI * (200 + 2000 * t) * t);
    if (i % 5003 === 0) samples[i] = 0.9;
  }
  return samples;
}

export function writeInput(name, samples, rate) {
  const file = path.join(work, name);
  fs.writeFileSync(file, Buffer.from(encodeWav([samples], rate)));
  return file;
}

// tavrenix-render's render of a file through the LV2 edition, as { left, right }.
export function nativeRender(input, controls = {}, { tail = 0, preset } = {}) {
  const output = path.join(work, `native-${process.hrtime.bigint()}.wav`);
  const args = [input, output, "--plugin", path.join(native, "tavrenix.lv2"), "--quiet"];
  if (preset !== undefined) args.push("--preset", preset);
  for (const [symbol, value] of Object.entries(controls))
    args.push("--param", `${symbol}=${value}`);
  args.push("--tail", String(tail));
  execFileSync(path.join(native, "tavrenix-render"), args, {
    stdio: ["ignore", "ignore", "inherit"],
  });
  const { channels } = decodeWav(fs.readFileSync(output).buffer);
  fs.rmSync(output);
  return { left: channels[0], right: channels[1] };
}

// Where two renders first differ bit for bit, or null where they are the same.
export function firstDifference(a, b) {
  for (const side of ["left", "right"]) {
    const x = new Uint32Array(a[side].buffer, a[side].byteOffset, a[side].length);
    const y = new Uint32Array(b[side].buffer, b[side].byteOffset, b[side].length);
    if (x.length !== y.length) return `${side}: ${x.length} frames against ${y.length}`;
    for (let i = 0; i < x.length; i += 1) {
      if (x[i] !== y[i]) return `${side}[${i}]: ${a[side][i]} against ${b[side][i]}`;
    }
  }
  return null;
}

export function label(controls) {
  const text = Object.entries(controls)
    .map(([k, v]) => `${k}=${v}`)
    .join(" ");
  return text === "" ? "defaults" : text;
}

// The controls and presets the build wrote.
export function table() {
  return import(pathToFileURL(path.join(site, "tavrenix-table.js")).href);
}

// The module's files by the form of their lanes, as tavrenix.js names them.
export const modules = { portable: "tavrenix.wasm", simd: "tavrenix-simd.wasm" };

// A module, instantiated as the worklet instantiates it.
export function loadModule(form = "portable") {
  const module = new WebAssembly.Module(fs.readFileSync(path.join(site, modules[form])));
  let memory = null;
  const instance = new WebAssembly.Instance(
    module,
    wasiImports(module, () => memory),
  );
  memory = instance.exports.memory;
  instance.exports._initialize();
  return { api: instance.exports, memory };
}

// The module's render as the worklet plays it: quanta of 128 frames, the starting values taken
// at once, and each of `moves` ({ block, symbol, value }) along its ramp before its block.
export async function moduleRender(samples, rate, values, options = {}) {
  const { tail = 0, moves = [], lanes = "portable" } = options;
  const { controls } = await table();
  const { api, memory } = loadModule(lanes);
  const handle = api.tavrenix_create(rate);
  const index = (symbol) => controls.find((c) => c.symbol === symbol).index;
  for (const [symbol, value] of Object.entries(values)) {
    api.tavrenix_set_control(handle, index(symbol), value, 0);
  }
  const frames = samples.length + Math.round(tail * rate);
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  const view = (at) => new Float32Array(memory.buffer, at, 128);
  const input = view(api.tavrenix_input(handle));
  const l = view(api.tavrenix_left(handle));
  const r = view(api.tavrenix_right(handle));
  for (let done = 0, block = 0; done < frames; done += 128, block += 1) {
    for (const m of moves.filter((m) => m.block === block)) {
      api.tavrenix_set_control(handle, index(m.symbol), m.value, 1);
    }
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
