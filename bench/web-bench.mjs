// The web page on a slow phone: headless Chromium with 4x CPU slowdown, 150 ms latency and
// 1.6 Mbit/s down (750 kbit/s up). Beside it, in the same run and on the same profile, a plain
// page that only shows the prompt's text and echoes a key: the least any page can take. Each
// figure is the median of RUNS loads (7 unless given).
//   node bench/web-bench.mjs SITE [RUNS] [OUT.json]
// The figure: from the start of the navigation to the first animation frame whose text holds
// the prompt and a digit typed at it (the digit is pressed as soon as the prompt is drawn),
// for the page
//   - from a plain server that does not compress (scripts/web-server.mjs),
//   - from a server that sends the site's .br or .gz copies as they are,
//   - at a second visit (the first one made just before, unthrottled, from the plain server),
// each beside the plain page's first visit. Then Lighthouse's performance figures of the page,
// on its mobile and desktop presets (its own throttling).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, normalize, resolve, sep } from 'node:path';
import { startServer } from '../scripts/web-server.mjs';
import { runLighthouse } from '../tests/web/lighthouse-run.mjs';
import { launchChromium } from '../tests/web/page-driver.mjs';

const kPrompt = 'Введите длину массива А:=';
const kDigit = '5';
const kProfile = { cpuSlowdown: 4, latencyMs: 150, downKbit: 1600, upKbit: 750 };

// A server that sends each file's Brotli or gzip copy, as the browser takes them, as nginx's
// brotli_static and gzip_static do; `no-cache` as the plain server.
function startCompressingServer(site) {
  const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
  };
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const file = normalize(join(site, path === '/' ? 'index.html' : path));
    if (!file.startsWith(site + sep)) {
      response.writeHead(404).end();
      return;
    }
    const accepted = request.headers['accept-encoding'] ?? '';
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz'], [null, '']]) {
      if (encoding !== null && !accepted.includes(encoding)) continue;
      try {
        const body = await readFile(file + suffix);
        response.writeHead(200, {
          'Content-Type': types[file.slice(file.lastIndexOf('.'))] ?? 'application/octet-stream',
          'Cache-Control': 'no-cache',
          Vary: 'Accept-Encoding',
          ...(encoding ? { 'Content-Encoding': encoding } : {}),
        });
        response.end(body);
        return;
      } catch {
        // the next encoding
      }
    }
    response.writeHead(404).end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Records, in the page, the first frame whose text holds the prompt, then the first whose
// text holds the digit typed after it.
function watchForDigit([prompt, digit]) {
  const look = () => {
    const text = document.body?.textContent ?? '';
    if (window.benchPromptAt === undefined && text.includes(prompt)) {
      window.benchPromptAt = performance.now();
    }
    if (text.includes(`${prompt} ${digit}`)) {
      window.benchDigitAt = performance.now();
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

async function throttle(context, page) {
  const session = await context.newCDPSession(page);
  await session.send('Network.enable');
  await session.send('Network.setCacheDisabled', { cacheDisabled: true });
  await session.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: kProfile.latencyMs,
    downloadThroughput: (kProfile.downKbit * 1000) / 8,
    uploadThroughput: (kProfile.upKbit * 1000) / 8,
  });
  await session.send('Emulation.setCPUThrottlingRate', { rate: kProfile.cpuSlowdown });
}

// One load of `url` in a fresh context; with `second`, after a first visit that let the page's
// service worker keep it.
async function loadOnce(browser, url, { second = false } = {}) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  if (second) {
    await page.goto(url);
    // A page with no service worker is measured all the same: what a browser keeps of it.
    await page.waitForFunction(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      return names.length > 0 && (await (await caches.open(names[0])).keys()).length > 0;
    }, null, { polling: 100, timeout: 5000 }).catch(() => undefined);
    await page.goto('about:blank');
  }
  await throttle(context, page);
  await page.addInitScript(watchForDigit, [kPrompt, kDigit]);
  await page.goto(url);
  await page.waitForFunction(() => window.benchPromptAt !== undefined, null,
    { polling: 'raf', timeout: 60000 });
  await page.keyboard.press(kDigit);
  await page.waitForFunction(() => window.benchDigitAt !== undefined, null, { timeout: 60000 });
  const figures = await page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')];
    return {
      digitMs: window.benchDigitAt,
      promptMs: window.benchPromptAt,
      transferredBytes: entries.reduce((sum, entry) => sum + entry.transferSize, 0),
    };
  });
  await context.close();
  return figures;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(browser, url, runs, options) {
  const loads = [];
  for (let i = 0; i < runs; ++i) loads.push(await loadOnce(browser, url, options));
  const middle = loads.find((load) => load.digitMs === median(loads.map((l) => l.digitMs)));
  return {
    digitMs: Math.round(middle.digitMs),
    promptMs: Math.round(middle.promptMs),
    allMs: loads.map((load) => Math.round(load.digitMs)),
    transferredBytes: middle.transferredBytes,
  };
}

const [siteArgument, runsText = '7', out] = process.argv.slice(2);
if (!siteArgument) {
  console.error('usage: node bench/web-bench.mjs SITE [RUNS] [OUT.json]');
  process.exit(2);
}
const site = resolve(siteArgument);
const runs = Number(runsText);
const limitDir = mkdtempSync(join(tmpdir(), 'web-bench-'));
writeFileSync(join(limitDir, 'index.html'), '<!DOCTYPE html>\n<html lang="ru"><head>' +
  '<meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">' +
  `<title>prompt</title></head><body><pre id="s">${kPrompt} </pre><script>` +
  'addEventListener("keydown",(e)=>{s.textContent+=e.key})</script></body></html>\n');
const plainServer = await startServer(site, 0);
const compressingServer = await startCompressingServer(site);
const limitServer = await startServer(limitDir, 0);
const at = (server) => `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();
try {
  const rows = [
    ['the exercise, plain server', await measure(browser, at(plainServer), runs)],
    ['the exercise, compressing server', await measure(browser, at(compressingServer), runs)],
    ['the exercise, second visit', await measure(browser, at(plainServer), runs, { second: true })],
  ];
  const limit = await measure(browser, at(limitServer), runs);
  const siteBytes = Object.fromEntries(readdirSync(site)
    .filter((name) => /^(index\.html|service-worker\.js)(\.gz|\.br)?$/.test(name))
    .map((name) => [name, statSync(join(site, name)).size]));
  const lighthouseFigures = {
    mobile: await runLighthouse(at(plainServer), 'mobile'),
    desktop: await runLighthouse(at(plainServer), 'desktop'),
  };
  const result = {
    profile: kProfile, runs, limit, siteBytes, lighthouse: lighthouseFigures,
    page: Object.fromEntries(rows.map(([name, figures]) => [name, figures])),
  };
  if (out) writeFileSync(out, JSON.stringify(result, null, 2) + '\n');
  console.log(`slow phone (${kProfile.cpuSlowdown}x CPU, ${kProfile.latencyMs} ms, ` +
    `${kProfile.downKbit / 1000} Mbit/s down), navigation to the first typed digit on the ` +
    `screen, median of ${runs}:`);
  console.log('| page                             | digit (ms) | prompt (ms) | transferred (bytes) | ratio |');
  console.log('|----------------------------------|------------|-------------|---------------------|-------|');
  const line = (name, figures, ratio) => console.log(`| ${name.padEnd(32)} | ` +
    `${String(figures.digitMs).padStart(10)} | ${String(figures.promptMs).padStart(11)} | ` +
    `${String(figures.transferredBytes).padStart(19)} | ${ratio.padStart(5)} |`);
  for (const [name, figures] of rows) {
    line(name, figures, `${(figures.digitMs / limit.digitMs).toFixed(2)}x`);
  }
  line('the plain page, first visit', limit, '1');
  console.log('the site\'s files (bytes): ' +
    Object.entries(siteBytes).map(([name, bytes]) => `${name} ${bytes}`).join(', '));
  console.log('Lighthouse (its own throttling):');
  for (const [preset, figures] of Object.entries(lighthouseFigures)) {
    const score = (id) => Math.round(figures.scores[id] * 100);
    console.log(`  ${preset.padEnd(7)} performance ${score('performance')}, accessibility ` +
      `${score('accessibility')}, best practices ${score('best-practices')}, SEO ${score('seo')}; ` +
      `FCP ${Math.round(figures.firstContentfulPaintMs)} ms, LCP ` +
      `${Math.round(figures.largestContentfulPaintMs)} ms, TBT ` +
      `${Math.round(figures.totalBlockingTimeMs)} ms, layout shift ${figures.layoutShift}`);
  }
} finally {
  await browser.close();
  for (const server of [plainServer, compressingServer, limitServer]) {
    server.closeAllConnections();
    server.close();
  }
  rmSync(limitDir, { recursive: true, force: true });
}
