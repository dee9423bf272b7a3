// The rules every dialog host keeps, in the page: Tab in the template's
// order, a control that disables itself keeps the focus, the arrow keys
// within a radio group, Enter and Esc as the window's own commands, the
// window's timers under a modal box (the About box, a message box), and the
// system menu's About entry.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { LumoPage, ids, startBrowser } from './page_driver.mjs';

const kFinished = 'Upload finished, device was restarted and reconnected';
let run;

before(async () => { run = await startBrowser(); });
after(async () => { await run.close(); });

async function withPage(query, body) {
  const lumo = await LumoPage.open(run, query);
  try {
    await body(lumo);
    assert.deepEqual(lumo.errors, []);
  } finally {
    await lumo.close();
  }
}

const focused = (lumo) => lumo.page.evaluate((d) => lumoPage.focused(d), lumo.main);

describe('the keyboard', () => {
  test('Tab goes through the enabled tab stops in the template\'s order', () =>
    withPage('', async (lumo) => {
      const order = [ids.connect, ids.speed, ids.close, ids.about, ids.unit, ids.load,
        ids.updateList, ids.portList];
      const expected = [];
      for (const id of order) {
        if (await lumo.enabled(id)) {
          expected.push(id);
        }
      }
      assert.equal(await focused(lumo), ids.connect);
      const seen = [ids.connect];
      for (let i = 1; i < expected.length; ++i) {
        await lumo.page.keyboard.press('Tab');
        seen.push(await focused(lumo));
      }
      assert.deepEqual(seen, expected);
    }));

  test('Connect keeps the focus while it works, and Tab goes on from it', () =>
    withPage('', async (lumo) => {
      assert.equal(await focused(lumo), ids.connect);
      await lumo.page.keyboard.press('Enter');
      await lumo.waitText(ids.connection, "t.startsWith('Connected: ')");
      assert.equal(await focused(lumo), ids.connect);
      assert.equal(await lumo.page.evaluate(() => document.activeElement.dataset.control), '1000');
      await lumo.page.keyboard.press('Tab');
      assert.equal(await focused(lumo), ids.speed);
    }));

  test('the arrow keys choose within a radio group, and the choice is written', () =>
    withPage('', async (lumo) => {
      await lumo.connect();
      await lumo.click(ids.fob1);
      await lumo.page.keyboard.press('ArrowDown');
      await lumo.waitChecked(1006);
      await lumo.page.keyboard.press('ArrowUp');
      await lumo.page.keyboard.press('ArrowUp');
      await lumo.waitChecked(1008);
      assert.equal(await focused(lumo), 1008);
      await lumo.disconnect();
      await lumo.connect();
      for (const id of [1005, 1006, 1007, 1008]) {
        assert.equal(await lumo.checked(id), id === 1008, String(id));
      }
    }));

  test('Enter in the speed edit leaves the window open; Esc closes it', () =>
    withPage('', async (lumo) => {
      await lumo.connect();
      await lumo.input(ids.speed).press('Enter');
      await lumo.demoMemory();  // answered once the window has taken the key
      assert.equal(await lumo.page.evaluate(() => lumoPage.hasEnded === true), false);
      await lumo.input(ids.speed).press('Escape');
      await lumo.page.waitForFunction(() => lumoPage.hasEnded === true);
    }));
});

describe('modal boxes', () => {
  test('a close from the title bar or Esc during an upload is refused and said; the upload goes on', () =>
    withPage('sim=--pace', async (lumo) => {
      await lumo.connect();
      await lumo.choose(ids.updateList, 'sample_v6_table.hex');
      await lumo.click(ids.load);
      await lumo.page.waitForFunction(([d]) => lumoPage.isVisible(d, 1018), [lumo.main],
        { polling: 20 });
      await lumo.page.locator(`[data-dialog="${lumo.main}"] .lumo-close`).click();
      await lumo.waitText(ids.status, "t === 'Wait until finished uploading'");
      await lumo.page.keyboard.press('Escape');
      assert.equal(await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 120000),
        kFinished);
      assert.equal(await lumo.page.evaluate(() => lumoPage.hasEnded === true), false);
    }));

  test('the upload goes on under the About box, opened from the system menu', () =>
    withPage('sim=--pace', async (lumo) => {
      await lumo.connect();
      await lumo.choose(ids.updateList, 'sample_v6_table.hex');
      await lumo.click(ids.load);
      const client = lumo.page.locator(`[data-dialog="${lumo.main}"] .lumo-client`);
      await client.click({ button: 'right', position: { x: 5, y: 5 } });
      await lumo.page.getByRole('menuitem', { name: 'About' }).click();
      const box = lumo.page.locator('[role="dialog"][aria-label="About Lumo_config"]');
      await box.waitFor();
      assert.equal(await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 120000),
        kFinished);
      assert.equal(await box.isVisible(), true);
      await box.locator('button', { hasText: 'OK' }).click();
      await box.waitFor({ state: 'detached' });
    }));

  test('a message box waits for OK over the window, which stays usable after', () =>
    withPage('sim=--silent-erase', async (lumo) => {
      await lumo.connect();
      await lumo.choose(ids.updateList, 'sample_v5.hex');
      await lumo.click(ids.load);
      const box = lumo.page.getByRole('alertdialog');
      await box.waitFor();
      assert.match(await box.locator('.lumo-message-text').textContent(),
        /^The erase was not confirmed/);
      assert.equal(await lumo.page.locator(`[data-dialog="${lumo.main}"]`).evaluate((e) => e.inert),
        true);
      await box.getByRole('button', { name: 'OK' }).click();
      await box.waitFor({ state: 'detached' });
      await lumo.disconnect();
      assert.match(await lumo.connect(), /^Connected: Demo, /);
    }));
});

describe('input that waits while the window works', () => {
  test('a click on Close made as an upload starts meets Close disabled, and is dropped', () =>
    withPage('sim=--pace', async (lumo) => {
      await lumo.connect();
      await lumo.choose(ids.updateList, 'sample_v5.hex');
      // Both clicks are queued before the window takes the first.
      await lumo.page.evaluate((d) => {
        lumoPage.push({ kind: 'click', dialog: d, control: 1016 });
        lumoPage.push({ kind: 'click', dialog: d, control: 1013 });
      }, lumo.main);
      assert.equal(await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 60000),
        kFinished);
      assert.equal(await lumo.page.evaluate(() => lumoPage.hasEnded === true), false);
    }));
});

describe('a screen reader', () => {
  test('names each control in the words beside it, as the template gives them', () =>
    withPage('', async (lumo) => {
      const main = lumo.page.locator(`[data-dialog="${lumo.main}"]`);
      await main.getByRole('textbox', { name: 'Speed limit' }).waitFor({ state: 'attached' });
      await main.getByRole('radio', { name: 'Key Fob #1: One Touch - Normal' })
        .waitFor({ state: 'attached' });
      await main.getByRole('radio', { name: 'Key Fob #2: One Touch - Normal' })
        .waitFor({ state: 'attached' });
      await main.getByRole('combobox', { name: 'Device Connection' }).waitFor();
      await main.getByRole('combobox', { name: 'Update.hex' }).waitFor();
      assert.equal(await lumo.control(ids.connection).getAttribute('aria-live'), 'polite');
    }));
});
