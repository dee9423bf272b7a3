// The page in a real browser: the window drawn from its template, the Demo
// connected, every setting written and read back, the unit, an upload of
// each sample file (and over a lossy line) leaving the Demo's memory equal
// to the file, the About box, Close, and what a browser without Web Serial
// is told.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { LumoPage, dumpedFlash, expectedFlash, ids, kRepo, kSite, startBrowser } from './page_driver.mjs';

const kFinished = 'Upload finished, device was restarted and reconnected';
let run;

before(async () => { run = await startBrowser(); });
after(async () => { await run.close(); });

async function withPage(query, body, init = null) {
  const lumo = await LumoPage.open(run, query, init);
  try {
    await body(lumo);
    assert.deepEqual(lumo.errors, []);
  } finally {
    await lumo.close();
  }
}

describe('the window', () => {
  test('opens from its template with the Demo and the samples offered, nothing connected', () =>
    withPage('', async (lumo) => {
      assert.equal(await lumo.text(ids.connection), 'Not connected');
      const ports = await lumo.portItems();
      assert.ok(ports.includes('Demo'), ports.join());
      assert.ok(ports.includes('New port...'), ports.join());
      assert.equal(await lumo.enabled(ids.load), false);
      const files = await lumo.page.locator(`select[data-control="${ids.updateList}"] option`)
        .allTextContents();
      assert.deepEqual(files, ['sample_v5.hex', 'sample_v6_table.hex']);
      // Laid out in dialog units: the Close button below and right of Connect.
      const connect = await lumo.input(ids.connect).boundingBox();
      const close = await lumo.input(ids.close).boundingBox();
      assert.ok(close.x > connect.x + connect.width && close.y > connect.y + connect.height);
      assert.equal(await lumo.page.evaluate(() => document.getElementById('lumo-serial-note').hidden),
        true);
    }));

  test('connects to the Demo and shows its identity and settings', () =>
    withPage('', async (lumo) => {
      const status = await lumo.connect();
      assert.match(status, /^Connected: Demo, /);
      assert.equal(await lumo.text(ids.connect), 'Disconnect');
      assert.equal(await lumo.enabled(ids.load), true);
      assert.match(await lumo.text(ids.speed), /^[0-9]+$/);
      for (const first of [ids.fob1, ids.fob2, ids.remote, ids.remote + 3]) {
        assert.equal(await lumo.enabled(first), true);
      }
    }));

  test('writes every key fob and remote choice, and reads each back from the controller', () =>
    withPage('', async (lumo) => {
      await lumo.connect();
      const groups = [[ids.fob1, 4], [ids.fob2, 4], [ids.remote, 3], [ids.remote + 3, 3]];
      for (let round = 0; round < 4; ++round) {
        const chosen = groups.map(([first, size]) => first + ((round + 1) % size));
        for (const id of chosen) {
          await lumo.click(id);
        }
        await lumo.disconnect();
        await lumo.connect();
        for (const [first, size] of groups) {
          for (let id = first; id < first + size; ++id) {
            assert.equal(await lumo.checked(id), chosen.includes(id), `round ${round}, ${id}`);
          }
        }
      }
    }));

  test('writes a typed speed limit and its up-down steps, and reads them back', () =>
    withPage('', async (lumo) => {
      await lumo.connect();
      const edit = lumo.input(ids.speed);
      // Past the highest limit, the edit is written back with the highest.
      await edit.fill('45');
      await lumo.waitText(ids.speed, "t === '30'");
      await edit.fill('20');
      await lumo.waitText(ids.speed, "t === '20'");
      await lumo.disconnect();
      await lumo.connect();
      assert.equal(await lumo.text(ids.speed), '20');
      await lumo.page.locator(`[data-dialog="${lumo.main}"] [data-control="${ids.spin}"] button`)
        .first().click();
      const stepped = await lumo.waitText(ids.speed, "t !== '20'");
      assert.equal(Math.abs(Number(stepped) - 20), 1, stepped);
      await lumo.disconnect();
      await lumo.connect();
      assert.equal(await lumo.text(ids.speed), stepped);
      await edit.focus();
      await edit.press('ArrowDown');
      await edit.press('ArrowUp');
      await edit.press('ArrowUp');
      await lumo.waitText(ids.speed, `t === '${2 * Number(stepped) - 20}'`);
    }));

  test('shows the speed limit in the other unit and back', () =>
    withPage('', async (lumo) => {
      await lumo.connect();
      await lumo.input(ids.speed).fill('20');
      await lumo.waitText(ids.speed, "t === '20'");
      assert.equal(await lumo.text(ids.unit), 'Mph');
      await lumo.click(ids.unit);
      await lumo.waitText(ids.unit, "t === 'Kmh'");
      assert.equal(await lumo.text(ids.speed), '32');
      await lumo.click(ids.unit);
      await lumo.waitText(ids.unit, "t === 'Mph'");
      assert.equal(await lumo.text(ids.speed), '20');
    }));

  test('opens the About box over the window, which takes no clicks meanwhile, and closes it', () =>
    withPage('', async (lumo) => {
      await lumo.click(ids.about);
      const box = lumo.page.locator('[role="dialog"][aria-label="About Lumo_config"]');
      await box.waitFor();
      const about = Number(await box.getAttribute('data-dialog'));
      assert.match(await lumo.text(ids.aboutTitle, about), /Version 1\.2/);
      assert.match(await lumo.text(ids.aboutLink, about), /^https:\/\//);
      assert.equal(await lumo.page.locator(`[data-dialog="${lumo.main}"]`).evaluate((e) => e.inert),
        true);
      await lumo.click(ids.aboutOk, about);
      await box.waitFor({ state: 'detached' });
      assert.equal(await lumo.page.locator(`[data-dialog="${lumo.main}"]`).evaluate((e) => e.inert),
        false);
      // Esc ends it too.
      await lumo.click(ids.about);
      await box.waitFor();
      await lumo.page.keyboard.press('Escape');
      await box.waitFor({ state: 'detached' });
      assert.match(await lumo.connect(), /^Connected: Demo, /);
    }));

  test('ends with Close, and says how to start again', () =>
    withPage('', async (lumo) => {
      await lumo.click(ids.close);
      await lumo.page.waitForFunction(() => lumoPage.hasEnded === true);
      assert.equal(await lumo.page.locator('.lumo-dialog').count(), 0);
      assert.match(await lumo.page.locator('.lumo-ended').textContent(), /Reload the page/);
    }));
});

describe('an upload to the Demo', () => {
  const cases = [
    { file: 'sample_v5.hex', sim: '' },
    { file: 'sample_v6_table.hex', sim: '' },
    { file: 'sample_v6_table.hex', sim: '--lose-frame write-flash:5+1', what: 'over a lossy line' },
  ];
  for (const c of cases) {
    test(`of ${c.file} ${c.what || ''} leaves the file in the controller`, () =>
      withPage(c.sim ? 'sim=' + encodeURIComponent(c.sim) : '', async (lumo) => {
        await lumo.connect();
        await lumo.choose(ids.updateList, c.file);
        await lumo.click(ids.load);
        assert.equal(await lumo.waitText(ids.status, `t.startsWith('Upload finished')`, 120000),
          kFinished);
        const flash = dumpedFlash(await lumo.demoMemory());
        assert.deepEqual(flash, expectedFlash(join(kRepo, 'examples', c.file)));
      }));
  }
});

describe('the page opened as a file', () => {
  test('says to serve it from a web server', async () => {
    const context = await run.browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto('file://' + join(kSite, 'index.html'));
      assert.match(await page.locator('#lumo-loading').textContent(),
        /cannot start from a file.*web server.*run\.sh --web/);
    } finally {
      await context.close();
    }
  });
});

describe('a browser without Web Serial', () => {
  test('is told so, with what to use instead, and offers the Demo alone', () =>
    withPage('', async (lumo) => {
      const note = lumo.page.locator('#lumo-serial-note');
      assert.equal(await note.isVisible(), true);
      assert.match(await note.textContent(), /no Web Serial.*only the Demo.*Chrome, Edge or Opera/);
      assert.deepEqual(await lumo.portItems(), ['Demo']);
      assert.match(await lumo.connect(), /^Connected: Demo, /);
    }, { script: () => { delete Navigator.prototype.serial; } }));
});

// Every control's text inside its control: an end-ellipsis text cut short
// keeps its whole text as its tooltip.
async function textsThatDoNotFit(lumo) {
  return lumo.page.evaluate(() => {
    const wrong = [];
    for (const el of document.querySelectorAll('.lumo-client > *')) {
      if (el.hidden || el.tagName === 'INPUT' || el.tagName === 'SELECT' ||
          el.classList.contains('lumo-picture') || el.classList.contains('lumo-progress')) {
        continue;
      }
      const label = el.querySelector('legend, span') || el;
      const range = document.createRange();
      range.selectNodeContents(label);
      const text = range.getBoundingClientRect();
      const box = el.getBoundingClientRect();
      const over = text.left < box.left - 1 || text.right > box.right + 1 ||
        text.bottom > box.bottom + 1;
      const cutWithTooltip = el.classList.contains('lumo-ellipsis') && el.title !== '';
      if (over && !cutWithTooltip && label.textContent !== '') {
        wrong.push(`${el.dataset.control}: ${label.textContent}`);
      }
    }
    return wrong;
  });
}

describe('texts', () => {
  for (const scale of [1, 2]) {
    test(`fit their controls at scale ${scale}: at the start, connected, after an upload, ` +
      'in the About box', async () => {
      const context = await run.browser.newContext({ deviceScaleFactor: scale });
      const page = await context.newPage();
      try {
        await page.goto(run.base + 'index.html?no-offline');
        await page.waitForFunction(() => globalThis.lumoPage && lumoPage.mainDialog > 0);
        const lumo = new LumoPage(page);
        lumo.main = await page.evaluate(() => lumoPage.mainDialog);
        assert.deepEqual(await textsThatDoNotFit(lumo), []);
        await lumo.connect();
        assert.deepEqual(await textsThatDoNotFit(lumo), []);
        await lumo.choose(ids.updateList, 'sample_v6_table.hex');
        await lumo.click(ids.load);
        await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 60000);
        assert.deepEqual(await textsThatDoNotFit(lumo), []);
        await lumo.click(ids.about);
        await page.locator('[aria-label="About Lumo_config"]').waitFor();
        assert.deepEqual(await textsThatDoNotFit(lumo), []);
      } finally {
        await context.close();
      }
    });
  }
});
