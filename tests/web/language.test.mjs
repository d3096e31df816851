// The page in Russian and English: it follows the browser's first language, every text and
// accessible name of its own is in that language (the program's screen stays as it is), and
// the switch changes it and keeps the choice for the visit.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { exitCode, kPrompt, kTestLimitMs, openPage, startBrowser, until } from './page-driver.mjs';

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site?.close();
});

// The page's own words, in document order: each visible text (outside the program's screen),
// each accessible name, the title and the description; with the language each is marked as.
const ownTexts = (page) => page.evaluate(() => {
  const page = document.documentElement.lang;
  const texts = [['title', document.title, page],
    ['description', document.querySelector('meta[name="description"]').content, page]];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const element = node.parentElement;
    if (element.closest('#screen, #announcements, script') || node.textContent.trim() === '') continue;
    if (!element.checkVisibility({ visibilityProperty: true })) continue;
    texts.push([`text of ${element.id || element.tagName}`, node.textContent.trim(), element.closest('[lang]').lang]);
  }
  for (const element of document.querySelectorAll('[aria-label]')) {
    texts.push([`name of ${element.id || element.tagName}`, element.getAttribute('aria-label'), element.closest('[lang]').lang]);
  }
  return texts;
});

// Words that are the same in both languages: key names, the program's and file names.
const kNames = /\b(?:Ctrl|Shift|Alt|Esc|Enter|Tab|Backspace|Insert|Pause|F5|[A-Z]|array-exercise(?:\.(?:js|wasm))?|WebAssembly|JavaScript|python3 -m http\.server|http:\/\/localhost:8000\/|Русский|English)\b/g;
const onlyNames = (text) => !/\p{L}{2,}/u.test(text.replace(kNames, ''));

async function texts(locale, prepare) {
  const opened = await openPage(site, { context: { locale }, prepare });
  return { ...opened, texts: await ownTexts(opened.page) };
}

test('Russian for "ru", English otherwise: every text and accessible name differs, none left in English', { timeout: kTestLimitMs }, async () => {
  const ru = await texts('ru-RU');
  const en = await texts('en-GB');
  assert.equal(await ru.page.evaluate(() => document.documentElement.lang), 'ru');
  assert.equal(await en.page.evaluate(() => document.documentElement.lang), 'en');
  for (const opened of [ru, en]) {
    assert.equal(await opened.page.evaluate(() => document.getElementById('screen').lang), 'ru', 'the screen is Russian');
  }
  assert.equal(await ru.page.evaluate(() => document.getElementById('language').lang), 'en', 'the switch names English in English');
  assert.deepEqual(ru.texts.map(([where]) => where), en.texts.map(([where]) => where));
  ru.texts.forEach(([where, text, lang], i) => {
    const other = en.texts[i][1];
    if (!onlyNames(text)) assert.notEqual(text, other, `${where} is the same in both: "${text}"`);
    // The switch names the other language in that language, and is marked so.
    if (lang === 'en') return;
    const latin = text.replace(kNames, '').match(/\b[A-Za-z]{2,}\b/g);
    assert.equal(latin, null, `${where} in the Russian page holds English: "${text}"`);
  });
  // At the end, in Russian too.
  await ru.page.keyboard.press('Control+Backslash');
  assert.equal(await exitCode(ru.page), 255);
  assert.match(await ru.page.textContent('#exit-line'), /кодом выхода 255/);
  assert.equal(await ru.page.textContent('#run-again'), 'Запустить снова');
  await ru.context.close();
  await en.context.close();
});

test('Russian load errors: the program damaged', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, {
    context: { locale: 'ru' }, prompt: false,
    prepare: (p) => p.addInitScript(() => {
      WebAssembly.compile = () => Promise.reject(new Error('bad magic number'));
    }),
  });
  await page.waitForFunction(() => document.getElementById('exit-line').textContent.includes('magic'));
  assert.equal(await page.textContent('#exit-line'),
    'Программа (array-exercise.wasm) повреждена: bad magic number.');
  await context.close();
});

test('the switch: the other language at once, kept on reload for the visit, a new visit follows the browser again', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { context: { locale: 'en-US' } });
  await page.keyboard.type('12');
  await page.click('#language');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ru');
  assert.match(await page.textContent('#exit-line'), /Программа работает/);
  assert.deepEqual(await until(page, () => true), [kPrompt + '12'], 'the run goes on, untouched');
  await page.reload();
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ru', 'kept on reload');
  await page.click('#language');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  await context.close();
  const fresh = await openPage(site, { context: { locale: 'en-US' } });
  assert.equal(await fresh.page.evaluate(() => document.documentElement.lang), 'en');
  await fresh.context.close();
});

// A third language, as a site would add it: a block of its own, here with two texts only.
const kThird = {
  code: 'uk',
  name: 'Українська',
  offer: 'Українська: показати сторінку українською',
  texts: { heading: 'array-exercise: вправа з масивами', runAgain: 'Запустити знову' },
};

test('a third language is its block alone: the switch becomes a chooser, the texts it lacks are English, the choice is kept', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, {
    context: { locale: 'uk-UA' },
    prepare: (p) => p.addInitScript((third) => {
      window.pageLanguages = [third];
    }, kThird),
  });
  const chooser = () => page.evaluate(() => {
    const control = document.getElementById('language');
    return {
      tag: control.tagName,
      value: control.value,
      options: [...control.options ?? []].map((o) => [o.value, o.textContent, o.lang]),
      label: control.getAttribute('aria-label'),
      page: document.documentElement.lang,
      heading: document.querySelector('h1').textContent,
    };
  });
  const first = await chooser();
  assert.equal(first.tag, 'SELECT');
  assert.deepEqual(first.options, [['en', 'English', 'en'], ['ru', 'Русский', 'ru'], ['uk', 'Українська', 'uk']]);
  assert.deepEqual([first.page, first.value, first.heading], ['uk', 'uk', kThird.texts.heading],
    'the browser\'s language, where the page has it');
  assert.equal(first.label, 'The page\'s language', 'a text the block lacks is English');
  await page.selectOption('#language', 'ru');
  const russian = await chooser();
  assert.deepEqual([russian.page, russian.value, russian.label], ['ru', 'ru', 'Язык страницы']);
  assert.match(await page.textContent('#exit-line'), /Программа работает/);
  await page.reload();
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  assert.equal((await chooser()).page, 'ru', 'kept on reload');
  await context.close();
});
