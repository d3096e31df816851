// The web bundle (`make web-package`): the zip unpacked into a temporary folder, and what a
// person who gets it needs found in it: the page and every file it names, the program, the
// licences and a README.txt that says how to serve it and which keys to use.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';

const kRoot = new URL('../../', import.meta.url).pathname;
const kVersion = /project\(array_exercise VERSION ([0-9.]+)/
  .exec(readFileSync(join(kRoot, 'CMakeLists.txt'), 'utf8'))[1];
const kFolder = `array-exercise-web-${kVersion}`;
const kZip = join(kRoot, 'build-emscripten', `${kFolder}.zip`);

let unpacked;

before(() => {
  unpacked = mkdtempSync(join(tmpdir(), 'web-bundle-'));
  // CMake reads zips on every system the build runs on; no unzip is needed.
  execFileSync('cmake', ['-E', 'tar', 'xf', kZip], { cwd: unpacked, stdio: 'pipe' });
});

after(() => {
  if (unpacked) rmSync(unpacked, { recursive: true, force: true });
});

test('the web bundle: one folder with the page, every file it names, the program, gzip copies of them, the licence, a README.txt', () => {
  assert.deepEqual(readdirSync(unpacked), [kFolder]);
  const files = readdirSync(join(unpacked, kFolder));
  const page = readFileSync(join(unpacked, kFolder, 'index.html'), 'utf8');
  // What the page loads from its own folder: scripts and style sheets by relative address.
  const named = [...page.matchAll(/\b(?:src|href)="([^":]+)"/g)].map((m) => m[1]);
  assert.ok(named.includes('array-exercise.js'), `index.html names ${named.join(', ')}`);
  // And what the page's own modules import from beside them, followed to the end.
  for (let i = 0; i < named.length; ++i) {
    if (!named[i].endsWith('.js') || !files.includes(named[i])) continue;
    const script = readFileSync(join(unpacked, kFolder, named[i]), 'utf8');
    for (const [, file] of script.matchAll(/^import\b[^'"]*['"]\.\/([^'"]+)['"]/gm)) {
      if (!named.includes(file)) named.push(file);
    }
  }
  for (const file of [...named, 'array-exercise.wasm', 'LICENSE', 'README.txt']) {
    assert.ok(files.includes(file), `${file} is not in the bundle (it holds ${files.join(', ')})`);
  }
  // Beside each file the page loads, its gzip copy, for servers that send those as they are.
  for (const file of [...named.filter((name) => files.includes(name)), 'array-exercise.wasm']) {
    assert.ok(files.includes(`${file}.gz`), `${file}.gz is not in the bundle`);
    assert.ok(gunzipSync(readFileSync(join(unpacked, kFolder, `${file}.gz`)))
      .equals(readFileSync(join(unpacked, kFolder, file))), `${file}.gz holds ${file}`);
  }
});

test('the README.txt of the bundle, in English and in Russian: its version, how to serve it and the .gz copies, why not as a file, the keys', () => {
  const readme = readFileSync(join(unpacked, kFolder, 'README.txt'), 'utf8');
  assert.ok(readme.startsWith(`array-exercise ${kVersion} `), readme.split('\n')[0]);
  assert.doesNotMatch(readme, /@[A-Z_]+@/, 'every placeholder is filled in');
  const russian = readme.indexOf('array-exercise в браузере\n');
  assert.ok(russian > 0, 'a Russian part');
  for (const part of [readme.slice(0, russian), readme.slice(russian)]) {
    for (const words of ['python3 -m http.server', 'http://127.0.0.1:8000/', 'file://', 'gzip_static',
      'Backspace', 'Esc', 'Ctrl+D', 'Ctrl+F', 'Enter', 'Ctrl+\\', 'Ctrl+Pause', '255', '106']) {
      assert.ok(part.includes(words), `README.txt does not say "${words}" in ${part.slice(0, 30)}`);
    }
  }
  assert.match(readme.slice(russian), /Клавиши/);
});
