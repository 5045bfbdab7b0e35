// The page driven as a person would: a file opened through the file input, a preset chosen, a
// control moved with the keyboard, Render, and the download, which must hold renderOffline's
// render and the LV2 edition's bits; a screenshot that shows the controls and the live view;
// files of non-finite and of silent samples, and one with no samples at all.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { decodeWav, encodeWav } from "../../web/wav.js";
import { openPage } from "./browser.mjs";
import * as support from "./support.mjs";

const RATE = 44100;
let site;
let page;

before(async () => {
  site = await openPage(support.site, {
    viewport: { width: 1000, height: 1250 },
    acceptDownloads: true,
  });
  page = site.page;
});

after(async () => {
  await site?.close();
});

function wavFile(name, samples) {
  const file = path.join(support.work, name);
  fs.writeFileSync(file, Buffer.from(encodeWav([samples], RATE)));
  return file;
}

// Opens `file` through the file input and waits for the page to take it.
async function open(file) {
  await page.setInputFiles("#file", file);
  await page.waitForFunction(
    (name) =>
      document.getElementById("source").textContent.startsWith(name) ||
      document.getElementById("status").textContent.startsWith(name),
    path.basename(file),
  );
}

// Render, and the downloaded file's channels.
async function renderAndDownload() {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#render")]);
  const { sampleRate, channels } = decodeWav(fs.readFileSync(await download.path()).buffer);
  assert.equal(sampleRate, RATE);
  return { left: channels[0], right: channels[1] };
}

// The controls' values as the page's widgets hold them, by symbol.
function shownValues() {
  return page.evaluate(() => {
    const values = {};
    for (const input of document.querySelectorAll("[data-symbol]")) {
      if (input.type !== "radio" || input.checked)
        values[input.dataset.symbol] = Number(input.value);
    }
    return values;
  });
}

test("a file opened, a preset, a control moved, rendered and downloaded", async () => {
  const samples = support.testSignal(RATE, 1);
  const file = wavFile("guitar.wav", samples);
  await open(file);
  await page.selectOption("#preset", { label: "Slow Jet" });
  await page.focus("#control-feedback");
  for (let i = 0; i < 5; i += 1) await page.keyboard.press("ArrowLeft");
  await page.getByLabel("Triangle").check();
  await page.fill("#tail", "0.5");
  const values = await shownValues();
  assert.equal(values.feedback, 70);
  assert.equal(values.sweep, 1);
  assert.equal(await page.inputValue("#preset"), "");

  const downloaded = await renderAndDownload();
  const native = support.nativeRender(file, values, { tail: 0.5 });
  assert.equal(downloaded.left.length, samples.length + RATE / 2);
  assert.equal(support.firstDifference(downloaded, native), null);
  const offline = await page.evaluate(
    async ({ samples, values }) => {
      const { renderOffline } = await import("./tavrenix.js");
      const r = await renderOffline(Float32Array.from(samples), 44100, values, { tail: 0.5 });
      return { left: Array.from(r.left), right: Array.from(r.right) };
    },
    { samples: Array.from(samples), values },
  );
  const fromOffline = {
    left: Float32Array.from(offline.left),
    right: Float32Array.from(offline.right),
  };
  assert.equal(support.firstDifference(downloaded, fromOffline), null);
});

test("the page playing shows its controls and the sweep in a screenshot", async () => {
  await page.click("#demo");
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("delay-now").textContent !== "–");
  // The picture for the documents shows the view filled; the check needs only a second of it.
  await page.waitForTimeout(process.env.TAVRENIX_WEB_SCREENSHOT ? 11000 : 1500);
  const shot = await page.screenshot({ fullPage: true });
  if (process.env.TAVRENIX_WEB_SCREENSHOT)
    fs.writeFileSync(process.env.TAVRENIX_WEB_SCREENSHOT, shot);
  const boxes = {};
  for (const id of ["view", "controls", "play", "render", "preset"]) {
    boxes[id] = await page.locator(`#${id}`).boundingBox();
    assert.ok(boxes[id] && boxes[id].width > 0 && boxes[id].height > 0, `${id} is shown`);
  }
  // The screenshot read back through the browser's own decoder: the view's pixels are lit (a
  // spectrogram, not a black box), and the controls' area holds more than its background.
  const seen = await page.evaluate(
    async ({ png, boxes }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const measure = ({ x, y, width, height }) => {
        const { data } = context.getImageData(x + scrollX, y + scrollY, width, height);
        let lit = 0;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4) {
          if (data[i] + data[i + 1] + data[i + 2] > 90) lit += 1;
          colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        }
        return { lit: lit / (data.length / 4), colours: colours.size };
      };
      return { view: measure(boxes.view), controls: measure(boxes.controls) };
    },
    { png: shot.toString("base64"), boxes },
  );
  assert.ok(seen.view.lit > 0.05, `the view is lit in ${seen.view.lit} of its pixels`);
  assert.ok(seen.view.colours > 50, `the view shows ${seen.view.colours} colours`);
  assert.ok(seen.controls.colours > 20, `the controls show ${seen.controls.colours} colours`);
  const delay = Number(await page.textContent("#delay-now"));
  assert.ok(delay > 0 && delay < 3, `the delay now, ${delay} ms`);
  await page.click("#play");
});

test("on a phone's screen the page needs no sideways scrolling", async () => {
  await page.setViewportSize({ width: 390, height: 844 });
  const widths = await page.evaluate(() => [
    document.documentElement.scrollWidth,
    window.innerWidth,
  ]);
  await page.setViewportSize({ width: 1000, height: 1250 });
  assert.ok(widths[0] <= widths[1], `the page is ${widths[0]} px wide on a ${widths[1]} px screen`);
});

test("files of non-finite and of silent samples render finite, and an empty one is refused", async () => {
  const wild = support.testSignal(RATE, 0.5);
  for (let i = 100; i < wild.length; i += 977) wild[i] = [NaN, Infinity, -Infinity][i % 3];
  const cases = [
    { name: "non-finite.wav", samples: wild },
    { name: "silent.wav", samples: new Float32Array(RATE / 2) },
  ];
  await page.fill("#tail", "1");
  for (const { name, samples } of cases) {
    await open(wavFile(name, samples));
    const { left, right } = await renderAndDownload();
    assert.equal(left.length, samples.length + RATE, name);
    assert.ok(left.every(Number.isFinite) && right.every(Number.isFinite), `${name}: finite`);
    if (name === "silent.wav") assert.ok(left.every((v) => v === 0) && right.every((v) => v === 0));
  }
  await open(wavFile("empty.wav", new Float32Array(0)));
  assert.match(await page.textContent("#status"), /empty\.wav: .*no sound/);
});
