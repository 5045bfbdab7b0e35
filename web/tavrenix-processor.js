// The AudioWorklet side of the browser edition: one instance of the WebAssembly module per node,
// fed one render quantum at a time. Each control is a k-rate AudioParam in its unit; a value that
// changes between quanta reaches the effect along its ramp, as a control moved in an LV2 host
// does, and the values the node starts with are taken at once.
import { controls } from "./tavrenix-table.js";
import { wasiImports } from "./wasi.js";

// The frames of a render quantum, as Web Audio has always had it.
const QUANTUM = 128;

// How often the node tells the page where the delay stands: about thirty times a second.
const REPORTS_PER_SECOND = 30;

class TavrenixProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors() {
    return controls.map((c) => ({
      name: c.symbol,
      defaultValue: c.defaultValue,
      minValue: c.minimum,
      maxValue: c.maximum,
      automationRate: "k-rate",
    }));
  }

  constructor(options) {
    super();
    this.handle = 0;
    this.last = controls.map(() => Number.NaN);
    this.sinceReport = 0;
    // Whether the page hears where the delay stands: live contexts only (tavrenix.js decides).
    this.reports = options.processorOptions.reports !== false;
    this.reportEvery = Math.round(sampleRate / REPORTS_PER_SECOND);
    this.port.onmessage = (event) => this.receive(event.data);
    try {
      this.start(options.processorOptions.module);
      this.port.postMessage({ type: "ready" });
    } catch (error) {
      this.port.postMessage({ type: "error", message: String(error.message ?? error) });
    }
  }

  start(bytes) {
    const module = new WebAssembly.Module(bytes);
    let memory = null;
    const instance = new WebAssembly.Instance(
      module,
      wasiImports(module, () => memory),
    );
    memory = instance.exports.memory;
    this.api = instance.exports;
    // A module without an entry point runs its static constructors here.
    this.api._initialize?.();
    this.handle = this.api.tavrenix_create(sampleRate);
    if (this.handle === 0) {
      throw new RangeError(`Tavrenix does not play at ${sampleRate} Hz`);
    }
    // The module's memory never grows, so these views stay valid.
    this.frames = this.api.tavrenix_block_frames();
    const view = (at) => new Float32Array(memory.buffer, at, this.frames);
    this.input = view(this.api.tavrenix_input(this.handle));
    this.left = view(this.api.tavrenix_left(this.handle));
    this.right = view(this.api.tavrenix_right(this.handle));
    // The quantum's own views, made once: the audio thread makes no garbage while it plays.
    this.quantum = [this.input, this.left, this.right].map((v) => v.subarray(0, QUANTUM));
  }

  receive(message) {
    if (message?.type === "dispose" && this.handle !== 0) {
      this.api.tavrenix_free(this.handle);
      this.handle = 0;
    }
  }

  // Frames `at` to `at + n` of the quantum through the module's buffers (`views`, n long).
  play(views, channel, left, right, at, n) {
    if (channel?.length === left.length) {
      views[0].set(at === 0 && n === channel.length ? channel : channel.subarray(at, at + n));
    } else {
      views[0].fill(0);
    }
    this.api.tavrenix_run(this.handle, n);
    left.set(views[1], at);
    right?.set(views[2], at);
  }

  process(inputs, outputs, parameters) {
    if (this.handle === 0) return false;
    for (const c of controls) {
      const value = parameters[c.symbol][0];
      if (value !== this.last[c.index]) {
        this.last[c.index] = value;
        this.api.tavrenix_set_control(this.handle, c.index, value, 1);
      }
    }
    const [left, right] = outputs[0];
    if (left === undefined) return true;
    const channel = inputs[0]?.[0];
    if (left.length === QUANTUM) {
      this.play(this.quantum, channel, left, right, 0, QUANTUM);
    } else {
      // A quantum of another length, as later versions of Web Audio may give, in pieces.
      for (let at = 0; at < left.length; at += this.frames) {
        const n = Math.min(this.frames, left.length - at);
        const views = [this.input, this.left, this.right].map((v) => v.subarray(0, n));
        this.play(views, channel, left, right, at, n);
      }
    }
    const frames = left.length;
    this.sinceReport += frames;
    if (this.reports && this.sinceReport >= this.reportEvery) {
      this.sinceReport = 0;
      this.port.postMessage({ type: "delay", ms: this.api.tavrenix_delay_ms(this.handle) });
    }
    return true;
  }
}

registerProcessor("tavrenix", TavrenixProcessor);
