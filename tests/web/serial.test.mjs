// The page's Web Serial line, end to end: a stand-in for navigator.serial
// carries the bytes over a WebSocket to lumo-sim's pseudo-terminal, so the
// page's own serial code finds, sets up, updates and loses the simulated
// controller as it would a real one.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { LumoPage, dumpedFlash, expectedFlash, ids, kRepo, startBrowser } from './page_driver.mjs';
import { startBridge } from './serial_bridge.mjs';

const kSim = process.env.LUMO_SIM || join(kRepo, 'build/default/sim/lumo-sim');
const kStandIn = readFileSync(new URL('./serial_standin.js', import.meta.url), 'utf8');
let run;
let folder;

before(async () => {
  run = await startBrowser();
  folder = mkdtempSync(join(tmpdir(), 'lumo-web-serial-'));
});
after(async () => {
  await run.close();
  rmSync(folder, { recursive: true, force: true });
});

// The page with the stand-in, its one granted port leading to lumo-sim.
async function withSerial(simArguments, body) {
  const dump = join(folder, 'memory.txt');
  const bridge = await startBridge(kSim, ['--dump', dump, ...simArguments]);
  // eslint-disable-next-line no-new-func
  const script = new Function('url', `(${kStandIn})(url)`);
  const lumo = await LumoPage.open(run, '', { script, arg: bridge.url });
  let stopped = false;
  try {
    await body(lumo, async () => { stopped = true; return bridge.stop(dump); });
    assert.deepEqual(lumo.errors, []);
  } finally {
    await lumo.close();
    if (!stopped) {
      await bridge.stop();
    }
  }
}

function serial(lumo, body, arg) {
  return lumo.page.evaluate(body, arg);
}

describe('Web Serial', () => {
  test('lists the granted port by its USB ids and connects at 19200 8N1 with DTR off', () =>
    withSerial([], async (lumo) => {
      assert.deepEqual(await lumo.portItems(), ['0403:6001', 'Demo', 'New port...']);
      assert.match(await lumo.connect('0403:6001'), /^Connected: 0403:6001, Bootloader: 0102, Device ID: 0A55/);
      const { opened, signals } = await serial(lumo, () => {
        const [port] = navigator.serial.granted;
        return { opened: port.opened, signals: port.signals };
      });
      assert.deepEqual(opened, { baudRate: 19200, dataBits: 8, parity: 'none', stopBits: 1,
        flowControl: 'none' });
      assert.deepEqual(signals, { dataTerminalReady: false });
    }));

  test('writes a setting the simulator keeps, and uploads a file it then holds', () =>
    withSerial([], async (lumo, stop) => {
      await lumo.connect('0403:6001');
      await lumo.input(ids.speed).fill('17');
      await lumo.waitText(ids.speed, "t === '17'");
      await lumo.disconnect();
      await lumo.connect('0403:6001');
      assert.equal(await lumo.text(ids.speed), '17');
      await lumo.choose(ids.updateList, 'sample_v5.hex');
      await lumo.click(ids.load);
      assert.equal(await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 60000),
        'Upload finished, device was restarted and reconnected');
      await lumo.disconnect();
      const flash = dumpedFlash(await stop());
      assert.deepEqual(flash, expectedFlash(join(kRepo, 'examples', 'sample_v5.hex')));
    }));

  test('follows ports plugged in and pulled out', () =>
    withSerial([], async (lumo) => {
      await serial(lumo, () => navigator.serial.plugIn(0x6001));
      await lumo.page.waitForFunction(() => [...document.querySelectorAll(
        `[data-dialog="${lumoPage.mainDialog}"] select[data-control="1026"] option`)]
        .some((o) => o.textContent === '0403:6001#2'));
      await serial(lumo, () => navigator.serial.pullOut(0));
      await lumo.page.waitForFunction(() => {
        const items = [...document.querySelectorAll(
          `[data-dialog="${lumoPage.mainDialog}"] select[data-control="1026"] option`)]
          .map((o) => o.textContent);
        return !items.includes('0403:6001') && items.includes('0403:6001#2');
      });
    }));

  test('asks the browser for a new port from the entry that says so', () =>
    withSerial([], async (lumo) => {
      assert.match(await lumo.connect('New port...'), /^Connected: New port\.\.\., /);
      assert.equal(await serial(lumo, () => navigator.serial.asked), 1);
    }));

  test('an adapter pulled out during an upload ends it with the line\'s reason', () =>
    withSerial(['--pace'], async (lumo) => {
      await lumo.connect('0403:6001');
      await lumo.choose(ids.updateList, 'sample_v6_table.hex');
      await lumo.click(ids.load);
      await lumo.page.waitForFunction(([d]) => lumoPage.isVisible(d, 1018), [lumo.main],
        { polling: 20 });
      await serial(lumo, () => navigator.serial.pullOut(0));
      const status = await lumo.waitText(ids.status, "t.startsWith('Error')", 60000);
      assert.match(status, /firmware incomplete/);
      const whole = await lumo.page.evaluate((d) => document.querySelector(
        `[data-dialog="${d}"] [data-control="1017"]`).title, lumo.main);
      assert.match(whole, /0403:6001: .*(lost|failed)/i);
      assert.equal(await lumo.enabled(ids.close), true);
      await lumo.disconnect();
      assert.match(await lumo.connect('Demo'), /^Connected: Demo, /);
    }));

  test('says when the controller does not answer, and stays usable', () =>
    withSerial(['--silent'], async (lumo) => {
      await lumo.choose(ids.portList, '0403:6001');
      await lumo.click(ids.connect);
      const status = await lumo.waitText(ids.connection, "t !== 'Not connected'");
      assert.doesNotMatch(status, /^Connected/);
      assert.equal(await lumo.text(ids.connect), 'Connect');
      assert.match(await lumo.connect('Demo'), /^Connected: Demo, /);
    }));
});
