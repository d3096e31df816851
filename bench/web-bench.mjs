// The web page on a slow phone: headless Chromium with 4x CPU slowdown, 150 ms latency and
// 1.6 Mbit/s down (750 kbit/s up), the site served as it is by a plain server that does not
// compress. Beside it, a plain page that only shows the prompt text, on the same profile: the
// least any page can take. Each figure is the median of RUNS loads (7 unless given).
//   node bench/web-bench.mjs SITE [RUNS] [OUT.json]
// The figure: from the start of the navigation to the first animation frame in which the
// page's text holds the prompt. Then Lighthouse's performance figures of the page, on its
// mobile and desktop presets (its own throttling).
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from '../scripts/web-server.mjs';
import { runLighthouse } from '../tests/web/lighthouse-run.mjs';
import { launchChromium } from '../tests/web/page-driver.mjs';

const kPrompt = 'Введите длину массива А:=';
const kProfile = { cpuSlowdown: 4, latencyMs: 150, downKbit: 1600, upKbit: 750 };

// Records, in the page, the first frame whose text holds the prompt.
function watchForPrompt(prompt) {
  const look = () => {
    if (document.body && document.body.textContent.includes(prompt)) {
      window.benchPromptAt = performance.now();
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

async function loadOnce(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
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
  await page.addInitScript(watchForPrompt, kPrompt);
  await page.goto(url);
  await page.waitForFunction(() => window.benchPromptAt !== undefined, null, { timeout: 60000 });
  const figures = await page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')];
    return {
      promptMs: window.benchPromptAt,
      transferredBytes: entries.reduce((sum, entry) => sum + entry.transferSize, 0),
      // When each file was asked for, from the start of the navigation.
      requested: Object.fromEntries(performance.getEntriesByType('resource')
        .map((entry) => [entry.name.replace(/^.*\//, ''), Math.round(entry.startTime)])),
    };
  });
  await context.close();
  return figures;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(browser, url, runs) {
  const loads = [];
  for (let i = 0; i < runs; ++i) loads.push(await loadOnce(browser, url));
  const middle = loads.find((load) => load.promptMs === median(loads.map((l) => l.promptMs)));
  return {
    promptMs: Math.round(middle.promptMs),
    allMs: loads.map((load) => Math.round(load.promptMs)),
    transferredBytes: middle.transferredBytes,
    requested: middle.requested,
  };
}

const [site, runsText = '7', out] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web-bench.mjs SITE [RUNS] [OUT.json]');
  process.exit(2);
}
const runs = Number(runsText);
const limitDir = mkdtempSync(join(tmpdir(), 'web-bench-'));
writeFileSync(join(limitDir, 'index.html'), '<!DOCTYPE html>\n<html lang="ru"><head>' +
  '<meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">' +
  `<title>prompt</title></head><body><pre>${kPrompt} </pre></body></html>\n`);
const pageServer = await startServer(site, 0);
const limitServer = await startServer(limitDir, 0);
const browser = await launchChromium();
try {
  const pageFigures = await measure(browser, `http://127.0.0.1:${pageServer.address().port}/`, runs);
  const limitFigures = await measure(browser, `http://127.0.0.1:${limitServer.address().port}/`, runs);
  const siteBytes = readdirSync(site).filter((name) => !/\.(png|json|gz)$/.test(name))
    .reduce((sum, name) => sum + statSync(join(site, name)).size, 0);
  const pageUrl = `http://127.0.0.1:${pageServer.address().port}/`;
  const lighthouseFigures = {
    mobile: await runLighthouse(pageUrl, 'mobile'),
    desktop: await runLighthouse(pageUrl, 'desktop'),
  };
  const result = {
    profile: kProfile, runs, page: pageFigures, limit: limitFigures, siteBytes,
    lighthouse: lighthouseFigures,
  };
  if (out) writeFileSync(out, JSON.stringify(result, null, 2) + '\n');
  const ratio = (pageFigures.promptMs / limitFigures.promptMs).toFixed(1);
  console.log(`slow phone (${kProfile.cpuSlowdown}x CPU, ${kProfile.latencyMs} ms, ` +
    `${kProfile.downKbit / 1000} Mbit/s down, no compression), navigation to the prompt on ` +
    `the screen, median of ${runs}:`);
  console.log(`| page                   | prompt (ms) | transferred (bytes) |`);
  console.log(`|------------------------|-------------|---------------------|`);
  console.log(`| the exercise           | ${String(pageFigures.promptMs).padStart(11)} | ` +
    `${String(pageFigures.transferredBytes).padStart(19)} |`);
  console.log(`| only the prompt's text | ${String(limitFigures.promptMs).padStart(11)} | ` +
    `${String(limitFigures.transferredBytes).padStart(19)} |`);
  console.log(`ratio ${ratio}; each file asked for at (ms): ` +
    Object.entries(pageFigures.requested).map(([name, ms]) => `${name} ${ms}`).join(', '));
  console.log(`the site's files: ${siteBytes} bytes`);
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
  pageServer.close();
  limitServer.close();
  rmSync(limitDir, { recursive: true, force: true });
}
