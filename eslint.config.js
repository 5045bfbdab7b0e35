// The browser edition's own JavaScript: the page, its modules and the AudioWorklet, and the tests
// that drive them.
import js from "@eslint/js";

const browser = {
  AnalyserNode: "readonly",
  AudioBufferSourceNode: "readonly",
  AudioContext: "readonly",
  AudioWorkletNode: "readonly",
  Blob: "readonly",
  DataView: "readonly",
  GainNode: "readonly",
  Image: "readonly",
  OfflineAudioContext: "readonly",
  OffscreenCanvas: "readonly",
  Option: "readonly",
  WebAssembly: "readonly",
  URL: "readonly",
  console: "readonly",
  document: "readonly",
  fetch: "readonly",
  requestAnimationFrame: "readonly",
  scrollX: "readonly",
  scrollY: "readonly",
  setTimeout: "readonly",
  window: "readonly",
};
const worklet = {
  AudioWorkletProcessor: "readonly",
  registerProcessor: "readonly",
  sampleRate: "readonly",
  WebAssembly: "readonly",
  console: "readonly",
};
const node = {
  Buffer: "readonly",
  URL: "readonly",
  console: "readonly",
  performance: "readonly",
  process: "readonly",
  WebAssembly: "readonly",
};

export default [
  js.configs.recommended,
  { files: ["web/**/*.js"], languageOptions: { globals: browser } },
  { files: ["web/tavrenix-processor.js", "web/wasi.js"], languageOptions: { globals: worklet } },
  // The tests run in node, and hand functions to the page to run there.
  { files: ["tests/web/**/*.mjs", "bench/*.mjs"], languageOptions: { globals: { ...node, ...browser } } },
  { rules: { "no-unused-vars": ["error", { args: "none" }] } },
];
