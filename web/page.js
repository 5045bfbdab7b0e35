// The page: a sound from a file or the demo, played live through a Tavrenix node with bypass to
// the dry sound, the controls and presets, the live view, and Render, which writes the whole
// sound with a tail through Tavrenix as a 32-bit float WAV to download.
import { makeControls } from "./controls.js";
import { decodeFile, demoSignal, monoOf } from "./sounds.js";
import { controls, createTavrenixNode, findPreset, presets, renderOffline } from "./tavrenix.js";
import { makeView } from "./view.js";
import { encodeWav } from "./wav.js";

const DEMO_RATE = 48000;
const BYPASS_GLIDE = 0.01; // seconds: bypass cross-fades instead of clicking

const $ = (id) => document.getElementById(id);
const status = (text) => ($("status").textContent = text);

let sound = null; // { name, rate, samples: the mono input }
let live = null; // the playing graph: { context, node, dry, wet, source }
const view = makeView($("view"));

const panel = makeControls($("controls"), controls, (symbol, value) => {
  $("preset").value = "";
  live?.node.parameters.get(symbol).setValueAtTime(value, live.context.currentTime);
});

for (const preset of [{ label: "(your settings)", slug: "" }, ...presets]) {
  $("preset").append(new Option(preset.label, preset.slug));
}
$("preset").value = presets[0].slug;
$("preset").addEventListener("change", () => {
  if ($("preset").value === "") return;
  const { values } = findPreset($("preset").value);
  panel.set(values);
  live?.node.setPreset($("preset").value);
});

function useSound(name, rate, samples) {
  stop();
  sound = { name, rate, samples };
  const seconds = (samples.length / rate).toFixed(1);
  $("source").textContent = `${name}: ${seconds} s at ${rate} Hz`;
  $("play").disabled = false;
  $("render").disabled = false;
}

$("file").addEventListener("change", async () => {
  const file = $("file").files[0];
  if (!file) return;
  status(`Reading ${file.name}…`);
  const buffer = await decodeFile(await file.arrayBuffer(), DEMO_RATE);
  if (buffer === null || buffer.length === 0) {
    status(`${file.name}: this browser cannot decode it, or it holds no sound.`);
    return;
  }
  useSound(file.name, buffer.sampleRate, monoOf(buffer));
  status("");
});

$("demo").addEventListener("click", () =>
  useSound("Demo signal", DEMO_RATE, demoSignal(DEMO_RATE)),
);

async function play() {
  const context = new AudioContext({ latencyHint: "playback" });
  const node = await createTavrenixNode(context, { controls: panel.values() });
  node.onDelay = (ms) => ($("delay-now").textContent = ms.toFixed(2));
  const buffer = context.createBuffer(1, sound.samples.length, sound.rate);
  buffer.copyToChannel(sound.samples, 0);
  const source = new AudioBufferSourceNode(context, { buffer, loop: true });
  const analyser = new AnalyserNode(context, { fftSize: 2048, smoothingTimeConstant: 0.2 });
  const bypassed = $("bypass").checked;
  const wet = new GainNode(context, { gain: bypassed ? 0 : 1 });
  const dry = new GainNode(context, { gain: bypassed ? 1 : 0 });
  source.connect(node).connect(wet).connect(analyser);
  source.connect(dry).connect(analyser);
  analyser.connect(context.destination);
  source.start();
  live = { context, node, dry, wet, source };
  view.start(analyser);
  $("play").textContent = "Stop";
}

function stop() {
  if (live === null) return;
  live.source.stop();
  live.node.dispose();
  live.context.close();
  live = null;
  view.stop();
  $("play").textContent = "Play";
  $("delay-now").textContent = "–";
}

$("play").addEventListener("click", async () => {
  if (live !== null) {
    stop();
    return;
  }
  try {
    await play();
  } catch (error) {
    status(`Cannot play: ${error.message}`);
  }
});

$("bypass").addEventListener("change", () => {
  if (live === null) return;
  const at = live.context.currentTime;
  const bypassed = $("bypass").checked;
  live.wet.gain.setTargetAtTime(bypassed ? 0 : 1, at, BYPASS_GLIDE);
  live.dry.gain.setTargetAtTime(bypassed ? 1 : 0, at, BYPASS_GLIDE);
});

$("render").addEventListener("click", async () => {
  const tail = Number($("tail").value);
  if (!Number.isFinite(tail) || tail < 0 || tail > 60) {
    status("The tail is a number of seconds from 0 to 60.");
    return;
  }
  $("render").disabled = true;
  status("Rendering…");
  try {
    const { left, right } = await renderOffline(sound.samples, sound.rate, panel.values(), {
      tail,
    });
    const blob = new Blob([encodeWav([left, right], sound.rate)], { type: "audio/wav" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = `${sound.name.replace(/\.[^.]*$/, "")}-tavrenix.wav`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    status(`Rendered ${(left.length / sound.rate) | 0} s: ${link.download}`);
  } catch (error) {
    status(`Cannot render: ${error.message}`);
  } finally {
    $("render").disabled = false;
  }
});
