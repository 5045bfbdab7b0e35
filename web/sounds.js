// Where the page's sound comes from: a file, decoded at its own sample rate where the file says
// it (WAV and FLAC), so that a render plays its samples as they are; or the demo signal.

// The sample rate a WAV (fmt chunk) or FLAC (STREAMINFO) file states, or null.
export function statedRate(bytes) {
  const view = new DataView(bytes);
  const tag = (at) => String.fromCharCode(...new Uint8Array(bytes, at, 4));
  if (bytes.byteLength >= 12 && tag(0) === "RIFF" && tag(8) === "WAVE") {
    for (let at = 12; at + 16 <= bytes.byteLength; at += 8 + view.getUint32(at + 4, true)) {
      if (tag(at) === "fmt ") return view.getUint32(at + 12, true);
    }
  }
  if (bytes.byteLength >= 21 && tag(0) === "fLaC") return view.getUint32(18) >>> 12;
  return null;
}

// The file's channels decoded, at `fallbackRate` where it states none; null where the browser
// cannot decode it.
export async function decodeFile(bytes, fallbackRate) {
  const stated = statedRate(bytes);
  const rate = stated !== null && stated >= 3000 && stated <= 768000 ? stated : fallbackRate;
  const context = new OfflineAudioContext(1, 1, rate);
  try {
    return await context.decodeAudioData(bytes);
  } catch {
    return null;
  }
}

// The mean of the buffer's channels: what the one input hears.
export function monoOf(buffer) {
  const mono = new Float32Array(buffer.length);
  for (let c = 0; c < buffer.numberOfChannels; c += 1) {
    const channel = buffer.getChannelData(c);
    for (let i = 0; i < mono.length; i += 1) mono[i] += channel[i];
  }
  if (buffer.numberOfChannels > 1) {
    for (let i = 0; i < mono.length; i += 1) mono[i] /= buffer.numberOfChannels;
  }
  return mono;
}

// Eight seconds of plucked strings (a short Karplus-Strong phrase) between bursts of noise: a
// sound whose wide spectrum shows the comb, the same on every load.
export function demoSignal(rate) {
  const samples = new Float32Array(rate * 8);
  let seed = 1;
  const noise = () => {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    return seed / 2 ** 31 - 1;
  };
  const notes = [110, 146.83, 164.81, 220, 196, 146.83, 130.81, 110];
  notes.forEach((hz, n) => {
    const period = Math.round(rate / hz);
    const ring = Float32Array.from({ length: period }, () => noise() * 0.6);
    const start = n * Math.round(rate * 0.5);
    for (let i = 0; start + i < rate * 4 && i < rate * 2; i += 1) {
      const k = i % period;
      const next = ring[(k + 1) % period];
      samples[start + i] += ring[k];
      ring[k] = 0.498 * (ring[k] + next);
    }
  });
  for (let i = rate * 4; i < samples.length; i += 1) {
    const t = i / rate - 4;
    const envelope = t % 1 < 0.6 ? Math.sin((Math.PI * (t % 1)) / 0.6) : 0;
    samples[i] = 0.4 * envelope * noise();
  }
  return samples;
}
