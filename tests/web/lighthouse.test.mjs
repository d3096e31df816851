// Lighthouse on the page, mobile and desktop presets: accessibility, best practices and SEO
// at 100 and no layout shift. Its performance figures belong to the benchmark
// (`make bench-web`), not to a test: they follow the machine's load.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from '../../scripts/web-server.mjs';
import { runLighthouse } from './lighthouse-run.mjs';
import { kSite } from './page-driver.mjs';

let server;
before(async () => {
  server = await startServer(kSite, 0);
});
after(() => {
  server?.close();
});

for (const preset of ['mobile', 'desktop']) {
  test(`Lighthouse, ${preset}: accessibility, best practices and SEO 100, no layout shift`, { timeout: 180000 }, async () => {
    const result = await runLighthouse(`http://127.0.0.1:${server.address().port}/`, preset);
    const shown = JSON.stringify(result);
    for (const category of ['accessibility', 'best-practices', 'seo']) {
      assert.equal(result.scores[category], 1, `${category}: ${shown}`);
    }
    assert.equal(result.layoutShift, 0, shown);
  });
}
