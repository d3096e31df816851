// The site server of `make web-serve` (scripts/web-server.mjs): a malformed address is
// answered 400 and the server goes on serving.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from '../../scripts/web-server.mjs';

let site;
let server;
before(async () => {
  site = mkdtempSync(join(tmpdir(), 'site-'));
  writeFileSync(join(site, 'index.html'), '<!DOCTYPE html><title>t</title>\n');
  server = await startServer(site, 0);
});
after(() => {
  server?.close();
  rmSync(site, { recursive: true, force: true });
});

// The status of GET `path`, sent as it is.
const status = (path) => new Promise((resolve, reject) => {
  const asked = request({ host: '127.0.0.1', port: server.address().port, path }, (answer) => {
    answer.resume();
    resolve(answer.statusCode);
  });
  asked.on('error', reject);
  asked.setTimeout(2000, () => asked.destroy(new Error(`no answer to ${path}`)));
  asked.end();
});

test('a malformed address is answered 400, and the next request is served', { timeout: 20000 }, async () => {
  for (const path of ['/%E0%A4%A', '/%', '/%zz', '/%C0%AF']) {
    assert.equal(await status(path), 400, path);
    assert.equal(await status('/'), 200, `after ${path}`);
  }
  assert.equal(await status('/missing.js'), 404);
});
