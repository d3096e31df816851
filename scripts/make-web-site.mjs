// Makes the web page's site: one self-contained index.html (the page's style and scripts, the
// program's glue and its .wasm inside it), so that it runs opened from disk, from any plain
// server and from a compressing one with the same bytes; the service worker that keeps it for
// offline visits (a worker cannot be inline: one small file beside it); a gzip and a Brotli
// copy of each, for servers that send those as they are (gzip_static and the like).
//   node scripts/make-web-site.mjs PAGE_DIR PROGRAM_DIR OUT_DIR
// src/web/index.html names its style and scripts as files; each is put in place of its tag,
// minified (the page's modules as one), and the Content-Security-Policy allows exactly those
// inline scripts and that style by their SHA-256. The same input gives the same bytes.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { buildSync, transformSync } from 'esbuild-wasm';

const [pageDir, programDir, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node scripts/make-web-site.mjs PAGE_DIR PROGRAM_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

// Browsers of the last years: what the page's scripts are written in already.
const kTarget = ['chrome111', 'firefox115', 'safari16.4'];
const kOptions = { minify: true, charset: 'utf8', target: kTarget, legalComments: 'none' };
const minify = (file, loader) => transformSync(readFileSync(file, 'utf8'), { loader, ...kOptions })
  .code.trimEnd();
// The page's modules, joined into one classic script (nothing to fetch, also from a file).
const bundled = (file) => buildSync({
  entryPoints: [file], bundle: true, format: 'iife', write: false, ...kOptions,
}).outputFiles[0].text.trimEnd();

// What each tag of the source page stands for once inline. The program's glue and the page's
// modules come from the build, the rest from src/web.
const kInline = {
  'exercise-page.css': () => minify(join(pageDir, 'exercise-page.css'), 'css'),
  'page-type-ahead.js': () => minify(join(pageDir, 'page-type-ahead.js'), 'js'),
  'page-texts.js': () => minify(join(pageDir, 'page-texts.js'), 'js'),
  'array-exercise.js': () => minify(join(programDir, 'array-exercise.js'), 'js'),
  'exercise-page.js': () => bundled(join(pageDir, 'exercise-page.js')),
};
// No inline text may end its element early, or change how the rest of it is read.
const checked = (name, text, end) => {
  for (const mark of [end, '<!--']) {
    if (text.toLowerCase().includes(mark)) throw new Error(`${name} holds "${mark}"`);
  }
  return text;
};
const hash = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;

const scriptHashes = [];
const styleHashes = [];
// The source page's comments are for its readers, not sent.
let page = readFileSync(join(pageDir, 'index.html'), 'utf8').replace(/<!--[^]*?-->\n?/g, '');
// The program's bytes, as a data block the page's script decodes (a block of an unknown type
// is not run, so the policy has nothing to allow for it).
const program = readFileSync(join(programDir, 'array-exercise.wasm')).toString('base64');
page = page.replace(/<script src="array-exercise\.js"><\/script>/,
  `<script type="application/wasm-base64" id="program">${program}</script>\n$&`);
page = page.replace(/<link rel="stylesheet" href="([^"]+)">/g, (tag, name) => {
  const text = checked(name, kInline[name](), '</style');
  styleHashes.push(hash(text));
  return `<style>${text}</style>`;
});
page = page.replace(/<script src="([^"]+)"><\/script>/g, (tag, name) => {
  if (!kInline[name]) throw new Error(`index.html names ${name}, which is not made inline`);
  const text = checked(name, kInline[name](), '</script');
  scriptHashes.push(hash(text));
  return `<script>${text}</script>`;
});
// Nothing comes from elsewhere, or from this site but the service worker; WebAssembly needs
// 'wasm-unsafe-eval' to be compiled. The page fetches nothing itself; connect-src 'self' lets
// a tool that reads the site through the page (Lighthouse's robots.txt) do so.
const policy = `default-src 'none'; script-src ${scriptHashes.join(' ')} 'wasm-unsafe-eval'; ` +
  `style-src ${styleHashes.join(' ')}; connect-src 'self'; worker-src 'self'; img-src data:; ` +
  "base-uri 'none'; form-action 'none'";
page = page.replace(/(<meta http-equiv="Content-Security-Policy"\s+content=")[^"]*"/,
  (whole, start) => `${start}${policy}"`);
if (!page.includes(policy)) throw new Error('index.html has no Content-Security-Policy to fill');
if (/\b(?:src|href)="(?!data:)[^"]*"/.test(page)) {
  throw new Error(`index.html still names a file: ${/\b(?:src|href)="[^"]*"/.exec(page)[0]}`);
}

// The worker names the page's version, so that a new page is a new worker for the browser.
const version = createHash('sha256').update(page).digest('hex').slice(0, 16);
const worker = readFileSync(join(pageDir, 'service-worker.js'), 'utf8')
  .replace("const kVersion = 'dev';", `const kVersion = '${version}';`);
if (!worker.includes(version)) throw new Error('service-worker.js has no kVersion to fill');

const files = {
  'index.html': Buffer.from(page),
  'service-worker.js': Buffer.from(transformSync(worker, { loader: 'js', ...kOptions }).code),
};
for (const [name, contents] of Object.entries(files)) {
  writeFileSync(join(outDir, name), contents);
  writeFileSync(join(outDir, `${name}.gz`), gzipSync(contents, { level: 9 }));
  writeFileSync(join(outDir, `${name}.br`), brotliCompressSync(contents, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: contents.length,
    },
  }));
}
