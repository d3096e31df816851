// Every text of the page in English and Russian, and the choice between them: the visitor's
// own (the switch, kept for the visit in this tab), else the browser's first language
// (Russian for "ru", English otherwise). A plain script that runs before the page's modules:
// the page's words are put in place before anything else happens, and the modules read
// `window.pageTexts` for the texts they show later.
'use strict';

(function () {
  const kTexts = {
    en: {
      title: 'array-exercise: arrays A and B in the browser',
      description: 'An exercise on integer arrays in the browser: type the length of A, see ' +
        'A filled with random numbers from -5 to 5 and B, its elements from -1 to 2.',
      heading: 'array-exercise',
      switchTo: 'Русский',
      switchLabel: 'Русский: показать страницу по-русски',
      about: 'You type the length of an array A; the program fills A with random integers ' +
        'from -5 to 5, shows it, then shows B, the elements of A from -1 to 2, and waits for ' +
        'a key (its screen is in Russian, as it was on the PC).',
      screenLabel: 'The exercise\'s screen, 80 columns by 25 rows',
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
      keys: [
        ['characters', 'typed into the length (up to 126 of them)'],
        ['Backspace, Ctrl+H, Ctrl+S', 'erase the last character'],
        ['Esc, Ctrl+A', 'erase the whole line'],
        ['Ctrl+D', 'restore the next character typed before'],
        ['Ctrl+F', 'restore all of what was typed before'],
        ['Enter', 'end the line'],
        ['Ctrl+V, Shift+Insert', 'paste: its characters are typed'],
        ['Ctrl+\\ or Ctrl+Pause, or the Break key under the screen',
          'the break: ^C, exit code 255'],
        ['any key, at the end', 'end the wait (exit code 0)'],
        ['Shift+Tab, while the program runs',
          'move the focus out of the screen, to the control before it'],
        ['Ctrl+Shift+C or Ctrl+Insert; Ctrl+C once the program has ended',
          'copy the selected text of the screen (Ctrl+A there selects all of it)'],
      ],
    },
    ru: {
      title: 'array-exercise: массивы А и В в браузере',
      description: 'Упражнение с целочисленными массивами в браузере: введите длину массива ' +
        'А и увидите А из случайных чисел от -5 до 5 и массив В из его элементов от -1 до 2.',
      heading: 'array-exercise: упражнение с массивами',
      switchTo: 'English',
      switchLabel: 'English: show the page in English',
      about: 'Вы вводите длину массива А; программа заполняет А случайными целыми числами ' +
        'от -5 до 5, выводит его, затем выводит В, элементы А от -1 до 2, и ждёт нажатия ' +
        'клавиши (экран программы на русском, как было на ПК).',
      screenLabel: 'Экран упражнения, 80 столбцов на 25 строк',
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
      keys: [
        ['символы', 'вводятся в длину (до 126 символов)'],
        ['Backspace, Ctrl+H, Ctrl+S', 'стереть последний символ'],
        ['Esc, Ctrl+A', 'стереть всю строку'],
        ['Ctrl+D', 'вернуть следующий символ, введённый раньше'],
        ['Ctrl+F', 'вернуть всё, что было введено раньше'],
        ['Enter', 'закончить строку'],
        ['Ctrl+V, Shift+Insert', 'вставить: её символы вводятся'],
        ['Ctrl+\\ или Ctrl+Pause, или кнопка «Прервать» под экраном',
          'прерывание: ^C, код выхода 255'],
        ['любая клавиша в конце', 'закончить ожидание (код выхода 0)'],
        ['Shift+Tab, пока программа работает',
          'увести фокус с экрана на элемент перед ним'],
        ['Ctrl+Shift+C или Ctrl+Insert; Ctrl+C после конца программы',
          'скопировать выделенный текст экрана (Ctrl+A там выделяет его весь)'],
      ],
    },
  };
  const kKept = 'array-exercise-language';

  function kept() {
    try {
      return sessionStorage.getItem(kKept);
    } catch {
      return null;  // storage refused: the browser's language then
    }
  }

  function chosen() {
    const own = kept();
    if (own === 'en' || own === 'ru') return own;
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return /^ru\b/i.test(first) ? 'ru' : 'en';
  }

  let language = chosen();
  const listeners = [];

  // The words of the page's own elements: data-text names the text, data-label the
  // accessible name; the key table's rows are the cells of its body, row by row.
  function apply() {
    const texts = kTexts[language];
    document.documentElement.lang = language;
    document.title = texts.title;
    document.querySelector('meta[name="description"]')?.setAttribute('content', texts.description);
    for (const element of document.querySelectorAll('[data-text]')) {
      element.textContent = texts[element.dataset.text];
    }
    for (const element of document.querySelectorAll('[data-label]')) {
      element.setAttribute('aria-label', texts[element.dataset.label]);
    }
    const toggle = document.getElementById('language');
    if (toggle) toggle.lang = language === 'ru' ? 'en' : 'ru';
    const rows = document.querySelectorAll('#key-table tbody tr');
    texts.keys.forEach((cells, r) => {
      rows[r]?.querySelectorAll('th, td').forEach((cell, c) => {
        cell.textContent = cells[c];
      });
    });
    for (const listener of listeners) listener();
  }

  window.pageTexts = {
    get language() {
      return language;
    },
    get now() {
      return kTexts[language];
    },
    // Switches to the other language and keeps the choice for the visit.
    toggle() {
      language = language === 'ru' ? 'en' : 'ru';
      try {
        sessionStorage.setItem(kKept, language);
      } catch {
        // not kept, then: the page still switches
      }
      apply();
    },
    // `listener` runs after every change of language.
    onChange(listener) {
      listeners.push(listener);
    },
  };

  apply();
  document.getElementById('language')?.addEventListener('click', () => window.pageTexts.toggle());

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
    line.textContent = kTexts[language][problem];
  }
})();
