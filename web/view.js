// The live view: the output's spectrum, one column per frame drawn, scrolling left, from 0 to
// 12 kHz upwards. The comb's notches show as dark lines that glide while the sweep moves.

const TOP_HZ = 12000;

export function makeView(canvas) {
  const context2d = canvas.getContext("2d");
  let analyser = null;
  let bins = null;
  let running = false;

  function clear() {
    context2d.fillStyle = "#000";
    context2d.fillRect(0, 0, canvas.width, canvas.height);
    context2d.fillStyle = "#aaa";
    context2d.font = "14px system-ui, sans-serif";
    context2d.fillText("12 kHz", 6, 16);
    context2d.fillText("0 Hz", 6, canvas.height - 6);
  }

  function column() {
    if (!running) return;
    analyser.getByteFrequencyData(bins);
    const { width, height } = canvas;
    context2d.drawImage(canvas, -1, 0);
    const top = Math.min(
      bins.length,
      Math.round((TOP_HZ / (analyser.context.sampleRate / 2)) * bins.length),
    );
    for (let y = 0; y < height; y += 1) {
      const level = bins[Math.floor(((height - 1 - y) / height) * top)];
      context2d.fillStyle = `hsl(${240 - level * 0.9} 90% ${Math.round((level / 255) * 60)}%)`;
      context2d.fillRect(width - 1, y, 1, 1);
    }
    requestAnimationFrame(column);
  }

  clear();
  return {
    // Draws what `node` (an AnalyserNode) hears until stop().
    start(node) {
      analyser = node;
      bins = new Uint8Array(node.frequencyBinCount);
      if (!running) {
        running = true;
        requestAnimationFrame(column);
      }
    },
    stop() {
      running = false;
    },
  };
}
