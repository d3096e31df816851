// Every text of the page, one block a language, and the choice between them: the visitor's
// own (the switch, kept for the visit in this tab), else the browser's first language where
// the page has it, else English. A language is its block here and nothing else: with two the
// switch offers the other one, with more it becomes a chooser. A text a block lacks is shown
// in English. A site may add languages of its own as blocks in `window.pageLanguages`, set
// before this script runs. A plain script that runs before the page's modules: the page's
// words are put in place before anything else happens, and the modules read
// `window.pageTexts` for the texts they show later.
'use strict';

(function () {
  // Each block: the language's code, its own name, how it offers itself on the switch (in
  // itself), and its texts. A text that is a function is made with the values it is shown
  // with; the screen's label with the screen's columns and rows.
  const kLanguages = [{
    code: 'en',
    name: 'English',
    offer: 'English: show the page in English',
    texts: {
      title: 'array-exercise: arrays A and B in the browser',
      description: 'An exercise on integer arrays in the browser: type the length of A, see ' +
        'A filled with random numbers from -5 to 5 and B, its elements from -1 to 2.',
      heading: 'array-exercise',
      chooserLabel: 'The page\'s language',
      about: 'You type the length of an array A; the program fills A with random integers ' +
        'from -5 to 5, shows it, then shows B, the elements of A from -1 to 2, and waits for ' +
        'a key (its screen is in Russian, as it was on the PC).',
      screenLabel: (columns, rows) => `The exercise's screen, ${columns} columns by ${rows} rows`,
      keysLabel: 'Keys for the program',
      touchHint: 'Tap the screen to type.',
      screenKeysLabel: 'Keys that touch keyboards lack',
      keyEsc: 'Esc: erase',
      keyCtrlD: 'Ctrl+D: one back',
      keyCtrlF: 'Ctrl+F: all back',
      keyBreak: 'Break (Ctrl+\\)',
      announcements: 'What the program writes',
      loading: 'Loading…',
      running: 'The program is running.',
      runningKeyboard: 'The program is running. Shift+Tab moves the focus out of the screen.',
      ended: (code) => `The program ended with exit code ${code}.`,
      endedWith: (code, message) => `The program ended with exit code ${code}: ${message}`,
      runAgain: 'Run again',
      oldBrowser: 'This browser cannot run the exercise: it needs WebAssembly and JavaScript ' +
        'modules, which every current browser has.',
      noScript: 'The program\'s script (array-exercise.js) did not run: the page is ' +
        'incomplete; take its index.html again.',
      damaged: (file, why) => `The program (${file}) is damaged: ${why}.`,
      notStarted: (why) => `The program could not start: ${why}.`,
      keyTable: 'Keys',
      keyColumn: 'key',
      doesColumn: 'does',
      // The key table's rows, by the name in its data-keys: the keys, what they do.
      keys: {
        characters: ['characters', 'typed into the length (up to 126 of them)'],
        erase: ['Backspace, Ctrl+H, Ctrl+S', 'erase the last character'],
        eraseAll: ['Esc, Ctrl+A', 'erase the whole line'],
        restoreOne: ['Ctrl+D', 'restore the next character typed before'],
        restoreAll: ['Ctrl+F', 'restore all of what was typed before'],
        enter: ['Enter', 'end the line'],
        paste: ['Ctrl+V, Shift+Insert', 'paste: its characters are typed'],
        break: ['Ctrl+\\ or Ctrl+Pause, or the Break key under the screen',
          'the break: ^C, exit code 255'],
        end: ['any key, at the end', 'end the wait (exit code 0)'],
        focusOut: ['Shift+Tab, while the program runs',
          'move the focus out of the screen, to the control before it'],
        copy: ['Ctrl+Shift+C or Ctrl+Insert; Ctrl+C once the program has ended',
          'copy the selected text of the screen (Ctrl+A there selects all of it)'],
      },
    },
  }, {
    code: 'ru',
    name: 'Русский',
    offer: 'Русский: показать страницу по-русски',
    texts: {
      title: 'array-exercise: массивы А и В в браузере',
      description: 'Упражнение с целочисленными массивами в браузере: введите длину массива ' +
        'А и увидите А из случайных чисел от -5 до 5 и массив В из его элементов от -1 до 2.',
      heading: 'array-exercise: упражнение с массивами',
      chooserLabel: 'Язык страницы',
      about: 'Вы вводите длину массива А; программа заполняет А случайными целыми числами ' +
        'от -5 до 5, выводит его, затем выводит В, элементы А от -1 до 2, и ждёт нажатия ' +
        'клавиши (экран программы на русском, как было на ПК).',
      screenLabel: (columns, rows) => `Экран упражнения, ${columns} столбцов на ${rows} строк`,
      keysLabel: 'Клавиши для программы',
      touchHint: 'Коснитесь экрана, чтобы печатать.',
      screenKeysLabel: 'Клавиши, которых нет на сенсорных клавиатурах',
      keyEsc: 'Esc: стереть',
      keyCtrlD: 'Ctrl+D: символ назад',
      keyCtrlF: 'Ctrl+F: всё назад',
      keyBreak: 'Прервать (Ctrl+\\)',
      announcements: 'Что пишет программа',
      loading: 'Загрузка…',
      running: 'Программа работает.',
      runningKeyboard: 'Программа работает. Shift+Tab уводит фокус с экрана.',
      ended: (code) => `Программа завершилась с кодом выхода ${code}.`,
      endedWith: (code, message) => `Программа завершилась с кодом выхода ${code}: ${message}`,
      runAgain: 'Запустить снова',
      oldBrowser: 'Этот браузер не может запустить упражнение: нужны WebAssembly и модули ' +
        'JavaScript, которые есть в каждом современном браузере.',
      noScript: 'Сценарий программы (array-exercise.js) не выполнился: страница неполная; ' +
        'возьмите её index.html заново.',
      damaged: (file, why) => `Программа (${file}) повреждена: ${why}.`,
      notStarted: (why) => `Программа не смогла запуститься: ${why}.`,
      keyTable: 'Клавиши',
      keyColumn: 'клавиша',
      doesColumn: 'действие',
      keys: {
        characters: ['символы', 'вводятся в длину (до 126 символов)'],
        erase: ['Backspace, Ctrl+H, Ctrl+S', 'стереть последний символ'],
        eraseAll: ['Esc, Ctrl+A', 'стереть всю строку'],
        restoreOne: ['Ctrl+D', 'вернуть следующий символ, введённый раньше'],
        restoreAll: ['Ctrl+F', 'вернуть всё, что было введено раньше'],
        enter: ['Enter', 'закончить строку'],
        paste: ['Ctrl+V, Shift+Insert', 'вставить: её символы вводятся'],
        break: ['Ctrl+\\ или Ctrl+Pause, или кнопка «Прервать» под экраном',
          'прерывание: ^C, код выхода 255'],
        end: ['любая клавиша в конце', 'закончить ожидание (код выхода 0)'],
        focusOut: ['Shift+Tab, пока программа работает',
          'увести фокус с экрана на элемент перед ним'],
        copy: ['Ctrl+Shift+C или Ctrl+Insert; Ctrl+C после конца программы',
          'скопировать выделенный текст экрана (Ctrl+A там выделяет его весь)'],
      },
    },
  }];
  const languages = [...kLanguages, ...(window.pageLanguages ?? [])];
  const english = languages[0];
  const named = (code) => languages.find((block) => block.code === code);
  const kKept = 'array-exercise-language';

  function kept() {
    try {
      return sessionStorage.getItem(kKept);
    } catch {
      return null;  // storage refused: the browser's language then
    }
  }

  function chosen() {
    const own = named(kept());
    if (own) return own;
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return named(first.split('-')[0].toLowerCase()) ?? english;
  }

  let language = chosen();
  const listeners = [];

  // A text of the language shown, else the English one.
  function text(name) {
    return language.texts[name] ?? english.texts[name];
  }

  // The screen's size as its style sets it, for the texts that tell it.
  function screenSize() {
    const style = getComputedStyle(document.documentElement);
    return ['--screen-columns', '--screen-rows'].map((name) => Number(style.getPropertyValue(name)));
  }
  const made = (name) => {
    const found = text(name);
    return typeof found === 'function' ? found(...screenSize()) : found;
  };

  // The switch's new name, said once it is pressed: a screen reader does not say a name that
  // changes in place. A live region of its own, empty until then and emptied after a while,
  // so that a reader going through the page later does not meet it. The text comes a moment
  // after the page's own words changed, as a change of its own: one in the same turn as the
  // many of the switch may be passed over.
  let saying = null;
  function sayName(text, code) {
    if (!saying) return;
    saying.textContent = '';
    setTimeout(() => {
      saying.lang = code;
      saying.textContent = text;
    }, 250);
    setTimeout(() => {
      if (saying.textContent === text) saying.textContent = '';
    }, 5000);
  }

  // The language switch: with two languages a button that offers the other, with more a
  // chooser of them all, each named in itself.
  function makeSwitch() {
    const place = document.getElementById('language');
    if (!place || languages.length <= 2) {
      if (place) {
        saying = document.createElement('span');
        saying.className = 'unseen';
        saying.setAttribute('aria-live', 'polite');
        place.after(saying);
      }
      place?.addEventListener('click', () => {
        choose(languages.find((block) => block !== language).code);
        sayName(place.getAttribute('aria-label'), place.lang);  // as showSwitch named it
      });
      return;
    }
    const chooser = document.createElement('select');
    chooser.id = 'language';
    for (const block of languages) {
      const option = document.createElement('option');
      option.value = block.code;
      option.lang = block.code;
      option.textContent = block.name;
      chooser.append(option);
    }
    chooser.addEventListener('change', () => choose(chooser.value));
    place.replaceWith(chooser);
  }

  function showSwitch(control) {
    if (!control) return;
    if (control.tagName === 'SELECT') {
      control.value = language.code;
      control.setAttribute('aria-label', made('chooserLabel'));
      return;
    }
    const other = languages.find((block) => block !== language);
    control.textContent = other.name;
    control.lang = other.code;
    control.setAttribute('aria-label', other.offer);
  }

  // The words of the page's own elements: data-text names the text, data-label the
  // accessible name, data-keys the key table's row (its keys, then what they do).
  function apply() {
    document.documentElement.lang = language.code;
    document.title = made('title');
    document.querySelector('meta[name="description"]')?.setAttribute('content', made('description'));
    for (const element of document.querySelectorAll('[data-text]')) {
      element.textContent = made(element.dataset.text);
    }
    for (const element of document.querySelectorAll('[data-label]')) {
      element.setAttribute('aria-label', made(element.dataset.label));
    }
    for (const row of document.querySelectorAll('#key-table tr[data-keys]')) {
      const cells = { ...english.texts.keys, ...text('keys') }[row.dataset.keys];
      row.querySelectorAll('th, td').forEach((cell, c) => {
        cell.textContent = cells[c];
      });
    }
    showSwitch(document.getElementById('language'));
    for (const listener of listeners) listener();
  }

  // Shows the page in the language of `code` and keeps the choice for the visit.
  function choose(code) {
    language = named(code) ?? english;
    try {
      sessionStorage.setItem(kKept, language.code);
    } catch {
      // not kept, then: the page still switches
    }
    apply();
  }

  window.pageTexts = {
    get language() {
      return language.code;
    },
    // The texts of the language shown (those it lacks in English).
    get now() {
      return { ...english.texts, ...language.texts };
    },
    // `listener` runs after every change of language.
    onChange(listener) {
      listeners.push(listener);
    },
  };

  makeSwitch();
  apply();
  document.querySelector('main')?.classList.remove('wordless');

  // Where the page's modules or the program cannot run at all, the status line says why, in
  // place of "Loading…".
  const line = document.getElementById('exit-line');
  let problem = null;
  if (typeof WebAssembly !== 'object' ||
      !('noModule' in document.createElement('script'))) {
    problem = 'oldBrowser';
  }
  if (problem !== null && line) {
    line.dataset.text = problem;
    line.textContent = made(problem);
  }
})();
