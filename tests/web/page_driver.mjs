// Drives the built page in headless Chromium (Debian's, through Playwright):
// serves the site on the loopback address, opens the page, and reaches the
// dialogs' controls by their template ids as a person's clicks and keys do.
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite } from './site_server.mjs';

export const kRepo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const kSite = process.env.LUMO_WEB_SITE || join(kRepo, 'build/web/hosts/web/site');
export const kBrowser = process.env.LUMO_CHROMIUM || '/usr/bin/chromium';

// The main window's controls.
export const ids = {
  connect: 1000, connection: 1001, speed: 1002, spin: 1003, fob1: 1005, fob2: 1009,
  close: 1013, about: 1014, unit: 1015, load: 1016, status: 1017, progress: 1018,
  remote: 1019, updateList: 1025, portList: 1026,
  aboutOk: 1, aboutTitle: 1006, aboutLink: 1009,
};

export async function startBrowser() {
  const server = await serveSite(kSite);
  const browser = await chromium.launch({
    executablePath: kBrowser,
    // No network here but the loopback: nothing in the background reaches out.
    args: ['--disable-background-networking', '--disable-component-update',
      '--disable-default-apps', '--disable-sync', '--no-first-run', '--disable-features=Translate'],
  });
  const base = `http://localhost:${server.address().port}/`;
  return {
    base,
    browser,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

export class LumoPage {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
  }

  // A page of its own, opened at `query` (the Demo's options, say), with
  // what `init` sets up before the page's own scripts run.
  static async open(run, query = '', init = null) {
    const context = await run.browser.newContext();
    if (init) {
      await context.addInitScript(init.script, init.arg);
    }
    const page = await context.newPage();
    const lumo = new LumoPage(page);
    const sep = query ? '&' : '';
    await page.goto(`${run.base}index.html?no-offline${sep}${query}`);
    await page.waitForFunction(() => globalThis.lumoPage && lumoPage.mainDialog > 0);
    lumo.main = await page.evaluate(() => lumoPage.mainDialog);
    return lumo;
  }

  async close() {
    await this.page.context().close();
  }

  control(id, dialog = this.main) {
    return this.page.locator(`[data-dialog="${dialog}"] [data-control="${id}"]`).first();
  }
  input(id, dialog = this.main) {
    const c = this.control(id, dialog);
    return c.locator('input').or(this.page.locator(
      `[data-dialog="${dialog}"] :is(button, select, input)[data-control="${id}"]`)).first();
  }
  async text(id, dialog = this.main) {
    return this.page.evaluate(([d, i]) => lumoPage.text(d, i), [dialog, id]);
  }
  async checked(id) {
    return this.page.evaluate(([d, i]) => lumoPage.isChecked(d, i), [this.main, id]);
  }
  async enabled(id) {
    return this.page.evaluate(([d, i]) => lumoPage.isEnabled(d, i), [this.main, id]);
  }
  async click(id, dialog = this.main) {
    await this.input(id, dialog).click();
  }
  // Waits until the control's text passes `test`; answers it.
  async waitText(id, test, timeout = 30000) {
    const handle = await this.page.waitForFunction(([d, i, source]) => {
      const text = lumoPage.text(d, i);
      return new Function('t', 'return ' + source)(text) ? text : null;
    }, [this.main, id, test], { timeout, polling: 20 });
    return handle.jsonValue();
  }
  async waitChecked(id, timeout = 30000) {
    await this.page.waitForFunction(([d, i]) => lumoPage.isChecked(d, i), [this.main, id],
      { timeout, polling: 20 });
  }
  async portItems() {
    return this.page.locator(`[data-dialog="${this.main}"] select[data-control="${ids.portList}"] option`)
      .allTextContents();
  }
  async choose(listId, label) {
    await this.page.locator(`[data-dialog="${this.main}"] select[data-control="${listId}"]`)
      .selectOption({ label });
  }
  async connect(port = 'Demo') {
    await this.choose(ids.portList, port);
    await this.click(ids.connect);
    return this.waitText(ids.connection, "t.startsWith('Connected: ')");
  }
  async disconnect() {
    await this.click(ids.connect);
    await this.waitText(ids.connect, "t === 'Connect'");
  }
  // The Demo's memory as lumo-sim dumps it.
  async demoMemory() {
    return this.page.evaluate(() => lumoPage.request('memory'));
  }
}

// What a HEX file leaves in program memory, read independently of the tool:
// data records from 0x1000 on (the bootloader keeps the area below), the
// erased bytes left out, as the dump leaves them out.
export function expectedFlash(hexPath) {
  const flash = new Map();
  let upper = 0;
  for (const raw of readFileSync(hexPath, 'latin1').split('\n')) {
    const line = raw.replace(/\r$/, '');
    if (!line.startsWith(':')) {
      continue;
    }
    const bytes = [];
    for (let i = 1; i + 1 < line.length; i += 2) {
      bytes.push(parseInt(line.slice(i, i + 2), 16));
    }
    if (bytes.reduce((a, b) => (a + b) & 0xff, 0) !== 0) {
      throw new Error('record checksum of ' + line);
    }
    const offset = (bytes[1] << 8) | bytes[2];
    if (bytes[3] === 0x04) {
      upper = (bytes[4] << 8) | bytes[5];
    } else if (bytes[3] === 0x00 && upper === 0 && offset >= 0x1000) {
      for (let i = 0; i < bytes[0]; ++i) {
        if (bytes[4 + i] !== 0xff) {
          flash.set(offset + i, bytes[4 + i]);
        }
      }
    }
  }
  return flash;
}

// The program memory of a dump ("flash 001000 0102...").
export function dumpedFlash(dump) {
  const flash = new Map();
  for (const line of dump.split('\n')) {
    const [region, address, hex] = line.trim().split(/\s+/);
    if (region !== 'flash') {
      continue;
    }
    const at = parseInt(address, 16);
    if (at < 0x1000) {
      continue;  // the bootloader's own area
    }
    for (let i = 0; i * 2 < hex.length; ++i) {
      flash.set(at + i, parseInt(hex.slice(i * 2, i * 2 + 2), 16));
    }
  }
  return flash;
}
