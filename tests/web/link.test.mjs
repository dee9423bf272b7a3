// The About box's link, a static text the window's logic takes over: the
// hand and the underline while the pointer is over it, its address as its
// tooltip, a click that opens the address in a new page, drawn visited after.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { LumoPage, ids, startBrowser } from './page_driver.mjs';

let run;
before(async () => { run = await startBrowser(); });
after(async () => { await run.close(); });

test('the About box\'s link shows a hand and an underline under the pointer and opens its address', async () => {
  const lumo = await LumoPage.open(run);
  try {
    await lumo.click(ids.about);
    const box = lumo.page.locator('[role="dialog"][aria-label="About Lumo_config"]');
    await box.waitFor();
    const about = Number(await box.getAttribute('data-dialog'));
    const link = lumo.control(ids.aboutLink, about);
    const address = await lumo.text(ids.aboutLink, about);
    assert.equal(await link.getAttribute('title'), address);
    const plain = await link.evaluate((e) => getComputedStyle(e).color);
    await link.hover();
    await lumo.page.waitForFunction((el) => getComputedStyle(el).textDecorationLine === 'underline',
      await link.elementHandle(), { polling: 20 });
    assert.equal(await link.evaluate((e) => getComputedStyle(e).cursor), 'pointer');
    // Away from it, the link is drawn as before.
    await lumo.page.mouse.move(5, 5);
    await lumo.page.waitForFunction((el) => getComputedStyle(el).textDecorationLine === 'none',
      await link.elementHandle(), { polling: 20 });
    // The maker's site, answered here: nothing leaves this computer.
    await lumo.page.context().route(address + '**', (route) => route.fulfill({ body: 'maker' }));
    const [opened] = await Promise.all([
      lumo.page.context().waitForEvent('page'),
      link.click(),
    ]);
    await opened.waitForLoadState();
    assert.equal(opened.url().replace(/\/$/, ''), address.replace(/\/$/, ''));
    // Drawn in the visited colour from then on.
    await lumo.page.mouse.move(5, 5);
    await lumo.page.waitForFunction(([el, before]) => getComputedStyle(el).color !== before &&
      getComputedStyle(el).textDecorationLine === 'none', [await link.elementHandle(), plain],
    { polling: 20 });
  } finally {
    await lumo.close();
  }
});
