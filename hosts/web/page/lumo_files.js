// Files where a browser has them: the update files come from a folder or
// files the user chooses, copied into the module's file system, where the
// catalogue reads them with its own rules when the window starts; a backup
// of the settings of the controller on the port chosen in the window is
// downloaded, and a chosen backup restored, in lumo-cli's backup format; the
// history of uploads is kept in the page's local storage and exported as a
// file of JSON lines, one record a line, as lumo-cli's history reads them.
'use strict';

var lumoPage = globalThis.lumoPage || (globalThis.lumoPage = {});

(function (page) {
  const kHistoryKey = 'lumo-config.history';
  const kChosen = '/chosen';

  function storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;
    }
  }

  page.history = {
    kept: storage() !== null && !new URLSearchParams(location.search).has('no-history'),
    place: 'this browser\'s storage for ' + location.origin + ' (Export the history)',
    append(line) {
      const store = storage();
      if (store === null) {
        return 'the browser\'s storage: not available';
      }
      try {
        store.setItem(kHistoryKey, (store.getItem(kHistoryKey) || '') + line);
        return '';
      } catch (e) {
        return 'the browser\'s storage: ' + (e.message || e.name);
      }
    },
    text() {
      const store = storage();
      return store === null ? '' : store.getItem(kHistoryKey) || '';
    },
  };

  function download(name, text, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  page.download = download;

  // The files of the chosen folder itself (not of its subfolders), or the
  // chosen files, in place of those chosen before.
  async function takeFiles(files, fromFolder) {
    const fs = page.fileSystem ? page.fileSystem() : null;
    if (!fs) {
      return 0;
    }
    try {
      for (const name of fs.readdir(kChosen)) {
        if (name !== '.' && name !== '..') {
          fs.unlink(kChosen + '/' + name);
        }
      }
    } catch (e) {
      fs.mkdir(kChosen);
    }
    let taken = 0;
    for (const file of files) {
      const depth = (file.webkitRelativePath || file.name).split('/').length;
      if (fromFolder && depth !== 2) {
        continue;
      }
      fs.writeFile(kChosen + '/' + file.name, new Uint8Array(await file.arrayBuffer()));
      ++taken;
    }
    return taken;
  }

  function chosen(input, fromFolder) {
    input.addEventListener('change', async () => {
      const count = await takeFiles([...input.files], fromFolder);
      input.value = '';
      const note = document.getElementById('lumo-files-note');
      note.hidden = false;
      note.textContent = count + (count === 1 ? ' file' : ' files') +
        ' chosen; the window starts again with them (a running upload is finished first).';
      page.restart();
    });
  }

  // The port the window's port list shows chosen.
  function chosenPort() {
    const list = document.querySelector(
      `[data-dialog="${page.mainDialog}"] select[data-control="1026"]`);
    return list && list.selectedIndex >= 0 ? list.options[list.selectedIndex].textContent : '';
  }

  function sayOfSettings(text) {
    const note = document.getElementById('lumo-settings-note');
    note.hidden = false;
    note.textContent = text;
  }

  async function backUp() {
    sayOfSettings('Reading the settings of the controller on ' + chosenPort() + '…');
    const answer = JSON.parse(await page.request('backup', JSON.stringify({ port: chosenPort() })));
    sayOfSettings(answer.message);
    if (answer.ok) {
      download(answer.file, answer.text, 'application/json');
    }
  }

  async function restore(input) {
    const [file] = input.files;
    input.value = '';
    if (!file) {
      return;
    }
    sayOfSettings('Restoring ' + file.name + ' to the controller on ' + chosenPort() + '…');
    const answer = JSON.parse(await page.request('restore',
      JSON.stringify({ port: chosenPort(), backup: await file.text() })));
    sayOfSettings(answer.ok ? answer.message + ' from ' + file.name : file.name + ': ' + answer.message);
  }

  document.addEventListener('DOMContentLoaded', () => {
    document.getElementById('lumo-backup').addEventListener('click', backUp);
    const restoring = document.getElementById('lumo-restore');
    restoring.addEventListener('change', () => restore(restoring));
    chosen(document.getElementById('lumo-folder'), true);
    chosen(document.getElementById('lumo-files'), false);
    document.getElementById('lumo-history-export').addEventListener('click', () =>
      download('lumo-config-history.jsonl', page.history.text(), 'application/x-ndjson'));
  });
})(lumoPage);
