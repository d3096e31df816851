// Makes the web page's site: the page from src/web and the program's .js and .wasm, as small
// as they go for a slow phone, and a gzip copy of each beside it for servers that send those
// as they are (gzip_static and the like).
//   node scripts/make-web-site.mjs PAGE_DIR PROGRAM_DIR OUT_DIR
// The page's modules become one minified module (exercise-page.js), its plain script and its
// style are minified, the program's glue too; the HTML and the .wasm are taken as they are.
// The same input gives the same bytes.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { buildSync, transformSync } from 'esbuild-wasm';

const [pageDir, programDir, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node scripts/make-web-site.mjs PAGE_DIR PROGRAM_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

// Browsers of the last years: what the page's scripts are written in already.
const kTarget = ['chrome111', 'firefox115', 'safari16.4'];
const minify = (file, loader) => transformSync(readFileSync(file, 'utf8'), {
  loader, minify: true, charset: 'utf8', target: kTarget, legalComments: 'none',
}).code;

const files = {
  'index.html': readFileSync(join(pageDir, 'index.html')),
  'exercise-page.js': buildSync({
    entryPoints: [join(pageDir, 'exercise-page.js')], bundle: true, format: 'esm', minify: true,
    charset: 'utf8', target: kTarget, legalComments: 'none', write: false,
  }).outputFiles[0].contents,
  'page-texts.js': minify(join(pageDir, 'page-texts.js'), 'js'),
  'exercise-page.css': minify(join(pageDir, 'exercise-page.css'), 'css'),
  'array-exercise.js': minify(join(programDir, 'array-exercise.js'), 'js'),
  'array-exercise.wasm': readFileSync(join(programDir, 'array-exercise.wasm')),
};
for (const [name, contents] of Object.entries(files)) {
  writeFileSync(join(outDir, name), contents);
  writeFileSync(join(outDir, `${name}.gz`), gzipSync(contents, { level: 9 }));
}
