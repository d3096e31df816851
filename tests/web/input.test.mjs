// Every way a key reaches the page, in Chromium: the shared table of input-paths.mjs and the
// rows that need Chromium's DevTools protocol (text sent as an input method sends it, the
// keyCode 229 keydowns of Android keyboards with their text arriving later, a paste). Each
// row on a fresh page: the key reaches the program exactly once.
import { after, before, test } from 'node:test';
import { checkPath, edit, kSharedPaths } from './input-paths.mjs';
import { kTestLimitMs, openPage, startBrowser } from './page-driver.mjs';

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site?.close();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// An Android keyboard's keydown: keyCode 229, no key named; its text or effect comes apart.
// Some name the key as well (or "Process", as input methods do on desktops).
const keyDown229 = (cdp, key = 'Unidentified') => cdp.send('Input.dispatchKeyEvent', {
  type: 'rawKeyDown', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229, key,
});
const keyUp229 = (cdp) => cdp.send('Input.dispatchKeyEvent', {
  type: 'keyUp', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229, key: 'Unidentified',
});

const kChromiumPaths = [
  { name: 'text without a key (CDP Input.insertText)', before: '1', send: (page, cdp) => cdp.send('Input.insertText', { text: '7' }), after: '17' },
  { name: 'the end of a composition (CDP Input.imeSetComposition, then its text)', before: '1', send: async (page, cdp) => {
    await cdp.send('Input.imeSetComposition', { text: '7', selectionStart: 1, selectionEnd: 1 });
    await pause(50);
    await cdp.send('Input.insertText', { text: '7' });
  }, after: '17' },
  { name: 'a keyCode 229 keydown, its text 100 ms later', before: '1', send: async (page, cdp) => {
    await keyDown229(cdp);
    await pause(100);
    await cdp.send('Input.insertText', { text: '7' });
    await keyUp229(cdp);
  }, after: '17' },
  { name: 'a keyCode 229 keydown that names its key, its text 100 ms later', before: '1', send: async (page, cdp) => {
    await keyDown229(cdp, '7');
    await pause(100);
    await cdp.send('Input.insertText', { text: '7' });
    await keyUp229(cdp);
  }, after: '17' },
  { name: 'a keyCode 229 keydown, then Backspace as a deletion', before: '12', send: async (page, cdp) => {
    await keyDown229(cdp);
    await pause(50);
    await edit(page, 'delete');
    await keyUp229(cdp);
  }, after: '1' },
  { name: 'a keyCode 229 keydown, then Enter as a line break', before: '3', send: async (page, cdp) => {
    await keyDown229(cdp);
    await pause(50);
    await edit(page, 'insertLineBreak');
    await keyUp229(cdp);
  }, after: 'Enter' },
  { name: 'Enter as text (CDP Input.insertText "\\n")', before: '3', send: (page, cdp) => cdp.send('Input.insertText', { text: '\n' }), after: 'Enter' },
  { name: 'a paste (Ctrl+V)', before: '12', send: async (page) => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.base });
    await page.evaluate(() => navigator.clipboard.writeText('34'));
    await page.keyboard.press('Control+v');
  }, after: '1234' },
];

test('every input path reaches the program once, in Chromium', { timeout: 4 * kTestLimitMs }, async (t) => {
  for (const path of [...kSharedPaths, ...kChromiumPaths]) {
    await t.test(path.name, async () => {
      const { page, context } = await openPage(site);
      try {
        await checkPath(page, path, await context.newCDPSession(page));
      } finally {
        await context.close();
      }
    });
  }
});
