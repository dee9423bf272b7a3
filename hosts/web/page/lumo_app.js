// The page around the window: the module's start, the Demo's options from
// the address (?sim=--pace, lumo-sim's options), what is said where the
// browser has no Web Serial, the window started again for new update files,
// the end, and the offline copy of the site.
'use strict';

var lumoPage = globalThis.lumoPage || (globalThis.lumoPage = {});
var Module = globalThis.Module || {};

(function (page) {
  const started = performance.now();
  let restartWanted = false;
  page.mainDialog = 0;

  page.demoArguments = function () {
    return new URLSearchParams(location.search).get('sim') || '';
  };

  const openDialog = page.openDialog;
  page.openDialog = function (num, layout) {
    openDialog(num, layout);
    if (JSON.parse(layout).owner === 0) {
      page.mainDialog = num;
      document.getElementById('lumo-loading')?.remove();
      if (page.firstWindowMs === undefined) {
        page.firstWindowMs = performance.now() - started;
      }
    }
  };

  page.restart = function () {
    restartWanted = true;
    if (page.mainDialog !== 0) {
      page.push({ kind: 'close', dialog: page.mainDialog });
    }
  };
  page.takeRestart = function () {
    const wanted = restartWanted;
    restartWanted = false;
    return wanted;
  };

  page.ended = function (text) {
    page.mainDialog = 0;
    const desk = document.getElementById('lumo-desk');
    const note = desk.appendChild(document.createElement('p'));
    note.className = 'lumo-ended';
    note.textContent = text;
    page.hasEnded = true;
  };

  function sayWithoutWebSerial() {
    const note = document.getElementById('lumo-serial-note');
    if (page.serial.available) {
      return;
    }
    note.hidden = false;
    note.textContent = window.isSecureContext
      ? 'This browser has no Web Serial, so it cannot reach a controller: only the Demo works ' +
        'here. To reach a controller, open this page in Chrome, Edge or Opera on a desktop ' +
        'computer, or use the desktop program (lumo_config) or lumo-cli.'
      : 'Web Serial works only on pages served over https or from this computer (localhost): ' +
        'only the Demo works here. Open the page from such an address to reach a controller.';
  }
  document.addEventListener('DOMContentLoaded', sayWithoutWebSerial);

  // Opened as a file, the browser lets the page load no module.
  function sayToServeIt() {
    if (location.protocol === 'file:') {
      document.getElementById('lumo-loading').textContent =
        'Lumo Config cannot start from a file opened in the browser: serve its folder with a ' +
        'web server (any static one), or run "bash scripts/run.sh --web", and open the address ' +
        'it names.';
    }
  }
  document.addEventListener('DOMContentLoaded', sayToServeIt);

  // The tool's debug lines and console text, each ending in a line end.
  page.log = function (debug, text) {
    const line = text.endsWith('\n') ? text.slice(0, -1) : text;
    (debug ? console.debug : console.log)(line);
  };

  Module.print = (text) => console.log(text);
  Module.printErr = (text) => console.warn(text);
  Module.onAbort = (what) => {
    page.ended('Lumo Config stopped: ' + what + '. Reload the page to start it again.');
  };

  if ('serviceWorker' in navigator && location.protocol.startsWith('http') &&
      !new URLSearchParams(location.search).has('no-offline')) {
    navigator.serviceWorker.register('service_worker.js').catch(() => {});
  }
})(lumoPage);
