// Lighthouse (npm, pinned) over the page served on 127.0.0.1, in the system's Chromium
// started headless by puppeteer-core: the scores of its categories (0..1) and its layout
// shift, on its mobile preset (its default: a phone, throttled as it simulates) or its
// desktop one. Shared by the Lighthouse test and the web benchmark.
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import puppeteer from 'puppeteer-core';
import { chromiumPath, kChromiumFlags } from './page-driver.mjs';

export async function runLighthouse(url, preset) {
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    // Unsandboxed, as Playwright starts it for every user: as root Chromium refuses its
    // sandbox, and a plain user's needs user namespaces, which a container or AppArmor
    // (Ubuntu 23.10 and later) may refuse.
    args: [...kChromiumFlags, '--no-sandbox'],
  });
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const { lhr } = await lighthouse(url, { port, output: 'json', logLevel: 'error' },
      preset === 'desktop' ? desktopConfig : undefined);
    const scores = Object.fromEntries(Object.entries(lhr.categories)
      .map(([id, category]) => [id, category.score]));
    const failing = Object.values(lhr.audits)
      .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode === 'binary')
      .map((audit) => audit.id);
    const metric = (id) => lhr.audits[id]?.numericValue;
    return {
      scores,
      failing,
      layoutShift: metric('cumulative-layout-shift'),
      firstContentfulPaintMs: metric('first-contentful-paint'),
      largestContentfulPaintMs: metric('largest-contentful-paint'),
      totalBlockingTimeMs: metric('total-blocking-time'),
      speedIndexMs: metric('speed-index'),
    };
  } finally {
    await browser.close();
  }
}
