// Runs before everything else, as a plain script: where the page's modules or the program
// cannot run at all, the status line says why, in place of "Loading…".
'use strict';

(function () {
  const line = document.getElementById('exit-line');
  if (location.protocol === 'file:') {
    line.textContent = 'This page was opened as a file, and browsers do not let a page load ' +
      'its program from a file. Serve its folder with any web server instead: for example, ' +
      'run "python3 -m http.server" in the folder and open http://localhost:8000/ .';
  } else if (typeof WebAssembly !== 'object' ||
      !('noModule' in document.createElement('script'))) {
    line.textContent = 'This browser cannot run the exercise: it needs WebAssembly and ' +
      'JavaScript modules, which every current browser has.';
  }
})();
