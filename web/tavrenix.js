// Tavrenix in the browser: an AudioWorkletNode over the effect's WebAssembly module, its controls
// as AudioParams in their units, the factory presets by name, and offline renders. An ES module
// that needs no bundler: it finds the module and the worklet beside itself.
import { controls, presets } from "./tavrenix-table.js";

export { controls, presets };

// The module in each form of the lanes; both play the same bits. The SIMD form is chosen where
// the engine validates a SIMD instruction (this one: i8x16.splat and i8x16.popcnt).
const moduleUrls = {
  portable: new URL("./tavrenix.wasm", import.meta.url),
  simd: new URL("./tavrenix-simd.wasm", import.meta.url),
};
const simdProbe = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15,
  253, 98, 11,
]);
const processorUrl = new URL("./tavrenix-processor.js", import.meta.url);

/** The form of the lanes this engine runs: "simd" where it has WebAssembly SIMD. */
export const lanes = WebAssembly.validate(simdProbe) ? "simd" : "portable";

const moduleBytes = {};
const registered = new WeakMap();

function fetchModule(form = lanes) {
  const url = moduleUrls[form];
  if (url === undefined) throw new RangeError(`tavrenix: no form of the lanes "${form}"`);
  moduleBytes[form] ??= fetch(url).then((response) => {
    if (!response.ok) throw new Error(`tavrenix: cannot load ${url} (${response.status})`);
    return response.arrayBuffer();
  });
  return moduleBytes[form];
}

function registerProcessor(context) {
  if (!registered.has(context)) {
    registered.set(context, context.audioWorklet.addModule(processorUrl));
  }
  return registered.get(context);
}

/**
 * The factory preset with this label or slug.
 * @param {string} name
 */
export function findPreset(name) {
  const preset = presets.find((p) => p.label === name || p.slug === name);
  if (!preset) {
    const known = presets.map((p) => `"${p.label}"`).join(", ");
    throw new RangeError(`tavrenix: no preset "${name}" (there are ${known})`);
  }
  return preset;
}

/**
 * Every control's value by symbol: the preset's (or the defaults), then those given.
 * @param {Record<string, number>} [given]
 * @param {string} [preset]
 */
export function controlValues(given = {}, preset = undefined) {
  const values = {};
  for (const c of controls) values[c.symbol] = c.defaultValue;
  if (preset !== undefined) Object.assign(values, findPreset(preset).values);
  for (const [symbol, value] of Object.entries(given ?? {})) {
    if (!controls.some((c) => c.symbol === symbol)) {
      const known = controls.map((c) => c.symbol).join(", ");
      throw new RangeError(`tavrenix: no control "${symbol}" (there are ${known})`);
    }
    if (typeof value !== "number" || !Number.isFinite(value)) {
      throw new RangeError(`tavrenix: control "${symbol}" needs a finite number, not ${value}`);
    }
    values[symbol] = value;
  }
  return values;
}

/**
 * An AudioWorkletNode that plays Tavrenix: one input, one output of two channels.
 * @param {BaseAudioContext} context
 * @param {import('./tavrenix').NodeOptions} [options]
 */
export async function createTavrenixNode(context, options = {}) {
  const [bytes] = await Promise.all([fetchModule(options.lanes), registerProcessor(context)]);
  const node = new AudioWorkletNode(context, "tavrenix", {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    channelCount: 1,
    channelCountMode: "explicit",
    channelInterpretation: "speakers",
    parameterData: controlValues(options.controls, options.preset),
    // An offline render has no one to tell where the delay stands, and the messages would pile
    // up as fast as it renders.
    processorOptions: {
      module: bytes,
      reports: options.reports ?? !(context instanceof OfflineAudioContext),
    },
  });
  await new Promise((resolve, reject) => {
    node.port.onmessage = (event) => {
      if (event.data?.type === "ready") resolve();
      if (event.data?.type === "error") reject(new Error(`tavrenix: ${event.data.message}`));
    };
    node.onprocessorerror = () => reject(new Error("tavrenix: the processor failed to start"));
  });
  node.port.onmessage = (event) => {
    if (event.data?.type === "delay") node.onDelay?.(event.data.ms);
  };
  node.setPreset = (name) => {
    for (const [symbol, value] of Object.entries(findPreset(name).values)) {
      node.parameters.get(symbol).value = value;
    }
  };
  node.dispose = () => {
    node.disconnect();
    node.port.postMessage({ type: "dispose" });
  };
  return node;
}

/**
 * Renders mono samples through Tavrenix in an OfflineAudioContext, with `options.tail` seconds of
 * silence after them.
 * @param {Float32Array} samples
 * @param {number} sampleRate
 * @param {Record<string, number>} [controls]
 * @param {import('./tavrenix').RenderOptions} [options]
 */
export async function renderOffline(samples, sampleRate, controls = {}, options = {}) {
  if (!(samples instanceof Float32Array)) {
    throw new TypeError("tavrenix: renderOffline needs the samples as a Float32Array");
  }
  if (!Number.isFinite(sampleRate) || sampleRate <= 0) {
    throw new RangeError(`tavrenix: ${sampleRate} is no sample rate`);
  }
  const tail = options.tail ?? 0;
  if (typeof tail !== "number" || !Number.isFinite(tail) || tail < 0) {
    throw new RangeError(`tavrenix: the tail needs a finite number of seconds, not ${tail}`);
  }
  const frames = samples.length + Math.round(tail * sampleRate);
  if (frames === 0) return { left: new Float32Array(0), right: new Float32Array(0) };
  const context = new OfflineAudioContext({ numberOfChannels: 2, length: frames, sampleRate });
  const node = await createTavrenixNode(context, {
    controls,
    preset: options.preset,
    lanes: options.lanes,
  });
  node.connect(context.destination);
  if (samples.length > 0) {
    const buffer = context.createBuffer(1, samples.length, sampleRate);
    buffer.copyToChannel(samples, 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(node);
    source.start(0);
  }
  const rendered = await context.startRendering();
  node.port.postMessage({ type: "dispose" });
  return { left: rendered.getChannelData(0), right: rendered.getChannelData(1) };
}
