// How long the page takes to upload 28 KiB of program (0x1000 to 0x7FFF, 16
// bytes a record) to its Demo paced at 19200 baud (?sim=--pace), from Load to
// "Upload finished", next to lumo-cli's upload of the same file to lumo-sim
// paced alike on a pseudo-terminal; and the page's time to its first window.
// It measures; it asserts nothing. Needs the web build and the default
// build's lumo-cli and lumo-sim:
//   node bench/web_upload_bench.mjs [--quick]     (--quick: 2 KiB)
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { LumoPage, ids, kRepo, startBrowser } from '../tests/web/page_driver.mjs';

const bytes = process.argv.includes('--quick') ? 2 * 1024 : 28 * 1024;

function record(address, type, data) {
  const fields = [data.length, (address >> 8) & 0xff, address & 0xff, type, ...data];
  const sum = (0x100 - (fields.reduce((a, b) => a + b, 0) & 0xff)) & 0xff;
  return ':' + [...fields, sum].map((b) => b.toString(16).toUpperCase().padStart(2, '0')).join('');
}

function programText() {
  const lines = [record(0, 0x04, [0, 0])];
  for (let offset = 0; offset < bytes; offset += 16) {
    const data = Array.from({ length: 16 }, (_, i) => (offset + i * 7 + 1) & 0x7f);
    if (offset + 16 >= bytes) {
      data[0] = 0x07;  // the software version the file carries
    }
    lines.push(record(0x1000 + offset, 0x00, data));
  }
  return lines.join('\n') + '\n:00000001FF\n';
}

const folder = mkdtempSync(join(tmpdir(), 'lumo-web-bench-'));
const file = join(folder, 'bench.hex');
writeFileSync(file, programText());

// lumo-cli against lumo-sim --pace.
const sim = spawn(join(kRepo, 'build/default/sim/lumo-sim'), ['--pace'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const [first] = await once(sim.stdout, 'data');
const slave = first.toString().trim().replace('/dev/', '');
let started = performance.now();
const cli = spawnSync(join(kRepo, 'build/default/cli/lumo-cli'), ['upload', slave, file, '--no-history'],
  { encoding: 'utf8' });
const cliSeconds = (performance.now() - started) / 1000;
sim.kill('SIGTERM');
await once(sim, 'exit');

// The page against its Demo, paced.
const run = await startBrowser();
const lumo = await LumoPage.open(run, 'sim=--pace&no-history');
const firstWindowMs = await lumo.page.evaluate(() => lumoPage.firstWindowMs);
await lumo.page.locator('#lumo-files').setInputFiles(file);
await lumo.page.waitForFunction((n) => lumoPage.mainDialog > n, lumo.main, { polling: 20 });
lumo.main = await lumo.page.evaluate(() => lumoPage.mainDialog);
await lumo.connect();
started = performance.now();
await lumo.click(ids.load);
const status = await lumo.waitText(ids.status, "t.startsWith('Upload finished')", 600000);
const pageSeconds = (performance.now() - started) / 1000;
await lumo.close();
await run.close();
rmSync(folder, { recursive: true, force: true });

console.log(`program: ${bytes / 1024} KiB in 16-byte records, paced at 19200 baud`);
console.log(`lumo-cli upload: ${cliSeconds.toFixed(1)} s (exit status ${cli.status})`);
console.log(`page, Load to "${status}": ${pageSeconds.toFixed(1)} s ` +
  `(${(pageSeconds / cliSeconds).toFixed(2)} x lumo-cli)`);
console.log(`page's time to its first window: ${firstWindowMs.toFixed(0)} ms`);
