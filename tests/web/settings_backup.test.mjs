// Settings backups in the page: the settings of the controller on the port
// the window's list shows chosen downloaded in lumo-cli's backup format, a
// chosen backup written back, lumo-cli's backups and the page's alike, and
// the refusals: a port the window holds, a backup of another controller, a
// file that is no backup.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { LumoPage, ids, kRepo, startBrowser } from './page_driver.mjs';

const kCli = join(kRepo, 'build/default/cli/lumo-cli');
const kSim = join(kRepo, 'build/default/sim/lumo-sim');
let run;
let folder;

before(async () => {
  run = await startBrowser();
  folder = mkdtempSync(join(tmpdir(), 'lumo-web-backup-'));
});
after(async () => {
  await run.close();
  rmSync(folder, { recursive: true, force: true });
});

async function withPage(body) {
  const lumo = await LumoPage.open(run);
  try {
    await body(lumo);
    assert.deepEqual(lumo.errors, []);
  } finally {
    await lumo.close();
  }
}

const note = (lumo) => lumo.page.locator('#lumo-settings-note');

async function waitNote(lumo, pattern) {
  await lumo.page.waitForFunction((source) => new RegExp(source).test(
    document.getElementById('lumo-settings-note').textContent), pattern.source, { polling: 20 });
  return note(lumo).textContent();
}

// The page's backup of the Demo, as the file it downloads.
async function backUp(lumo) {
  const [download] = await Promise.all([
    lumo.page.waitForEvent('download'),
    lumo.page.locator('#lumo-backup').click(),
  ]);
  const path = join(folder, download.suggestedFilename());
  await download.saveAs(path);
  return path;
}

async function restore(lumo, path) {
  await lumo.page.locator('#lumo-restore').setInputFiles(path);
  return waitNote(lumo, /^(Restored|.*: (the|no) )/);
}

// lumo-sim on a pseudo-terminal, for lumo-cli.
async function withSim(args, body) {
  const sim = spawn(kSim, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const [first] = await once(sim.stdout, 'data');
  try {
    await body(first.toString().trim().replace('/dev/', ''));
  } finally {
    sim.kill('SIGTERM');
    await once(sim, 'exit');
  }
}

describe('settings backups', () => {
  test('the Demo\'s settings are saved as lumo-cli saves them, and written back', () =>
    withPage(async (lumo) => {
      await lumo.connect();
      await lumo.input(ids.speed).fill('17');
      await lumo.waitText(ids.speed, "t === '17'");
      await lumo.click(1011);
      await lumo.disconnect();
      const path = await backUp(lumo);
      assert.match(await note(lumo).textContent(), /^Saved the settings of .*0A55.* to lumo-settings-0A55\.json$/);
      const saved = JSON.parse(readFileSync(path, 'utf8'));
      assert.equal(saved.device_id, '0A55');
      assert.equal(saved.settings.speed_limit.mph, 17);
      await lumo.connect();
      await lumo.input(ids.speed).fill('25');
      await lumo.waitText(ids.speed, "t === '25'");
      await lumo.click(1009);
      await lumo.disconnect();
      assert.match(await restore(lumo, path), /^Restored the settings of .* from lumo-settings-0A55\.json$/);
      await lumo.connect();
      assert.equal(await lumo.text(ids.speed), '17');
      assert.equal(await lumo.checked(1011), true);
    }));

  test('lumo-cli restores the page\'s backup, and the page restores lumo-cli\'s', () =>
    withPage(async (lumo) => {
      const pages = await backUp(lumo);
      await withSim(['--speed', '12'], async (port) => {
        const restored = spawnSync(kCli, ['restore', port, pages], { encoding: 'utf8' });
        assert.equal(restored.status, 0, restored.stderr);
        const clis = join(folder, 'from-lumo-cli.json');
        const saved = spawnSync(kCli, ['backup', port, clis], { encoding: 'utf8' });
        assert.equal(saved.status, 0, saved.stderr);
        const backup = JSON.parse(readFileSync(clis, 'utf8'));
        assert.equal(backup.settings.speed_limit.mph, 25);  // the Demo's, from the page's file
        backup.settings.speed_limit.mph = 12;
        backup.settings.speed_limit.kmh = 19;
        writeFileSync(clis, JSON.stringify(backup, null, 2));
        assert.match(await restore(lumo, clis), /^Restored/);
      });
      await lumo.connect();
      assert.equal(await lumo.text(ids.speed), '12');
    }));

  test('a port the window is connected to is left to it, and said so', () =>
    withPage(async (lumo) => {
      await lumo.connect();
      await lumo.page.locator('#lumo-backup').click();
      assert.match(await waitNote(lumo, /Disconnect there first/), /^Demo/);
    }));

  test('a backup of another controller, or no backup at all, writes nothing', () =>
    withPage(async (lumo) => {
      const path = await backUp(lumo);
      const other = JSON.parse(readFileSync(path, 'utf8'));
      other.device_id = '0B66';
      const otherPath = join(folder, 'other.json');
      writeFileSync(otherPath, JSON.stringify(other, null, 2));
      assert.match(await restore(lumo, otherPath),
        /device id 0B66, this one has 0A55: nothing was written$/);
      const brokenPath = join(folder, 'broken.json');
      writeFileSync(brokenPath, '{"not": "a backup"');
      assert.match(await restore(lumo, brokenPath), /^broken\.json: the file cannot be restored: .*nothing was written$/);
    }));
});
