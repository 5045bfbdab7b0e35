// 32-bit float WAV files: what the page's Render writes, and what the tests read back from it and
// from the native renderer.

const FLOAT_FORMAT = 3;
const EXTENSIBLE_FORMAT = 0xfffe;

/**
 * A 32-bit float WAV file of the channels (equal lengths) at `sampleRate`.
 * @param {Float32Array[]} channels
 * @param {number} sampleRate
 * @returns {ArrayBuffer}
 */
export function encodeWav(channels, sampleRate) {
  const count = channels.length;
  const frames = count > 0 ? channels[0].length : 0;
  const dataBytes = frames * count * 4;
  const buffer = new ArrayBuffer(44 + dataBytes);
  const view = new DataView(buffer);
  const text = (at, s) => [...s].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  text(8, "WAVE");
  text(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, FLOAT_FORMAT, true);
  view.setUint16(22, count, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * count * 4, true);
  view.setUint16(32, count * 4, true);
  view.setUint16(34, 32, true);
  text(36, "data");
  view.setUint32(40, dataBytes, true);
  for (let frame = 0, at = 44; frame < frames; frame += 1) {
    for (let c = 0; c < count; c += 1, at += 4) view.setFloat32(at, channels[c][frame], true);
  }
  return buffer;
}

/**
 * The channels and rate of a 32-bit float WAV file; throws on any other.
 * @param {ArrayBuffer} buffer
 * @returns {{ sampleRate: number, channels: Float32Array[] }}
 */
export function decodeWav(buffer) {
  const view = new DataView(buffer);
  const text = (at) => String.fromCharCode(...new Uint8Array(buffer, at, 4));
  if (buffer.byteLength < 12 || text(0) !== "RIFF" || text(8) !== "WAVE") {
    throw new Error("not a WAV file");
  }
  let format = null;
  for (let at = 12; at + 8 <= buffer.byteLength;) {
    const id = text(at);
    const size = view.getUint32(at + 4, true);
    const body = at + 8;
    if (body + size > buffer.byteLength) throw new Error(`WAV chunk "${id}" runs past the file`);
    if (id === "fmt ") {
      const tag = view.getUint16(body, true);
      const bits = view.getUint16(body + 14, true);
      const float =
        tag === FLOAT_FORMAT ||
        (tag === EXTENSIBLE_FORMAT &&
          size >= 26 &&
          view.getUint16(body + 24, true) === FLOAT_FORMAT);
      if (!float || bits !== 32) throw new Error("not a 32-bit float WAV file");
      format = { count: view.getUint16(body + 2, true), rate: view.getUint32(body + 4, true) };
    } else if (id === "data") {
      if (format === null) throw new Error("WAV data before its format");
      const frames = Math.floor(size / (4 * format.count));
      const channels = Array.from({ length: format.count }, () => new Float32Array(frames));
      for (let frame = 0, p = body; frame < frames; frame += 1) {
        for (let c = 0; c < format.count; c += 1, p += 4) {
          channels[c][frame] = view.getFloat32(p, true);
        }
      }
      return { sampleRate: format.rate, channels };
    }
    at = body + size + (size & 1);
  }
  throw new Error("WAV file without data");
}
