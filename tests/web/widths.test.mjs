// The page as wide as its view at every width from 320 to 1400 CSS pixels, in Chromium (the
// Firefox and WebKit tests run the same sweep of width-sweep.mjs): it scrolls sideways only
// where the screen at its smallest font does not fit.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { kTestLimitMs, startBrowser } from './page-driver.mjs';
import { asRanges, sidewaysWidths } from './width-sweep.mjs';

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site?.close();
});

test('Chromium: no sideways scroll at any width from 320 to 1400 px where the screen fits', { timeout: 2 * kTestLimitMs }, async () => {
  const context = await site.browser.newContext({ viewport: { width: 1420, height: 1020 } });
  const page = await context.newPage();
  assert.equal(asRanges(await sidewaysWidths(page, site.base)), '');
  await context.close();
});
