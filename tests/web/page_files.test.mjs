// Files where a browser has them: update files from a chosen folder or
// chosen files, read by the catalogue's own rules when the window starts
// again; the history kept in the browser's storage and exported as JSON
// lines; and the site opened again offline, from its copy.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { LumoPage, ids, kRepo, startBrowser } from './page_driver.mjs';

const kSample = readFileSync(join(kRepo, 'examples', 'sample_v5.hex'));
let run;
let folder;

before(async () => {
  run = await startBrowser();
  folder = mkdtempSync(join(tmpdir(), 'lumo-web-files-'));
});
after(async () => {
  await run.close();
  rmSync(folder, { recursive: true, force: true });
});

async function updateFiles(lumo) {
  return lumo.page.locator(`[data-dialog="${lumo.main}"] select[data-control="${ids.updateList}"] option`)
    .allTextContents();
}

// The window started again once the page took the files.
async function restarted(lumo) {
  const before = lumo.main;
  await lumo.page.waitForFunction((n) => lumoPage.mainDialog > n, before, { polling: 20 });
  lumo.main = await lumo.page.evaluate(() => lumoPage.mainDialog);
}

describe('update files', () => {
  test('chosen files take the samples\' place, each kept or refused by the catalogue', async () => {
    const lumo = await LumoPage.open(run);
    try {
      await lumo.page.locator('#lumo-files').setInputFiles([
        { name: 'mine.hex', mimeType: 'text/plain', buffer: kSample },
        { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not an update') },
        { name: 'broken.hex', mimeType: 'text/plain', buffer: Buffer.from(':zz\n') },
      ]);
      await restarted(lumo);
      assert.deepEqual(await updateFiles(lumo), ['mine.hex']);
      assert.match(await lumo.text(ids.status), /Software version: 05/);
      await lumo.connect();
      await lumo.click(ids.load);
      assert.equal(await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 60000),
        'Upload finished, device was restarted and reconnected');
    } finally {
      await lumo.close();
    }
  });

  test('a chosen folder gives its own files, not its subfolders\'', async () => {
    const chosen = join(folder, 'firmware');
    mkdirSync(join(chosen, 'old'), { recursive: true });
    writeFileSync(join(chosen, 'b_v5.hex'), kSample);
    writeFileSync(join(chosen, 'A_v5.HEX'), kSample);
    writeFileSync(join(chosen, 'old', 'older.hex'), kSample);
    const lumo = await LumoPage.open(run);
    try {
      await lumo.page.locator('#lumo-folder').setInputFiles(chosen);
      await restarted(lumo);
      assert.deepEqual(await updateFiles(lumo), ['A_v5.HEX', 'b_v5.hex']);
    } finally {
      await lumo.close();
    }
  });
});

describe('the history of uploads', () => {
  test('keeps each Load in the browser and exports them as JSON lines', async () => {
    const lumo = await LumoPage.open(run);
    try {
      await lumo.connect();
      await lumo.choose(ids.updateList, 'sample_v5.hex');
      await lumo.click(ids.load);
      await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 60000);
      const [download] = await Promise.all([
        lumo.page.waitForEvent('download'),
        lumo.page.locator('#lumo-history-export').click(),
      ]);
      assert.equal(download.suggestedFilename(), 'lumo-config-history.jsonl');
      const path = join(folder, 'history.jsonl');
      await download.saveAs(path);
      const lines = readFileSync(path, 'utf8').split('\n').filter((l) => l !== '');
      assert.equal(lines.length, 1);
      const record = JSON.parse(lines[0]);
      assert.equal(record.tool, 'lumo_config');
      assert.equal(record.port, 'Demo');
      assert.equal(record.device_id, '0A55');
      // lumo-cli's history reads the export as its own.
      const state = join(folder, 'state');
      mkdirSync(join(state, 'lumo-config'), { recursive: true, mode: 0o700 });
      writeFileSync(join(state, 'lumo-config', 'history.jsonl'), readFileSync(path),
        { mode: 0o600 });
      const cli = spawnSync(join(kRepo, 'build/default/cli/lumo-cli'), ['history', '--json'],
        { encoding: 'utf8', env: { ...process.env, XDG_STATE_HOME: state } });
      assert.equal(cli.status, 0, cli.stderr);
      const shown = JSON.parse(cli.stdout).history;
      assert.equal(shown.length, 1);
      assert.equal(shown[0].file, 'sample_v5.hex');
      assert.equal(shown[0].outcome, 'finished');
      assert.equal(shown[0].file_sha256, record.file_sha256);
    } finally {
      await lumo.close();
    }
  });

  test('is not kept where the page is told so', async () => {
    const lumo = await LumoPage.open(run, 'no-history');
    try {
      await lumo.connect();
      await lumo.choose(ids.updateList, 'sample_v5.hex');
      await lumo.click(ids.load);
      await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 60000);
      assert.equal(await lumo.page.evaluate(() => lumoPage.history.text()), '');
    } finally {
      await lumo.close();
    }
  });
});

describe('offline', () => {
  test('the page opens again from its copy when the network is gone', async () => {
    const context = await run.browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(run.base + 'index.html');
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        // Every file of the site is in the copy once the worker is installed.
        while ((await (await caches.open('lumo-config-site')).keys()).length < 15) {
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
      });
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => globalThis.lumoPage && lumoPage.mainDialog > 0);
      const lumo = new LumoPage(page);
      lumo.main = await page.evaluate(() => lumoPage.mainDialog);
      assert.match(await lumo.connect(), /^Connected: Demo, /);
    } finally {
      await context.close();
    }
  });
});
