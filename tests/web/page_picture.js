// The README's pictures of the page in headless Chromium: the result screen
// of P = 0.6 with the controls and the ranges beside it; with "phone", the
// main menu on a 390x844 touch screen with the on-screen keys below it.
//
//   node page_picture.js SITE-DIR OUT.png [phone]
'use strict';

const { startBrowser, serveDirectory, stopAll, sleep } = require('./webdriver');

(async () => {
  const [site, outFile, kind] = process.argv.slice(2);
  const phone = kind === 'phone';
  const { port } = await serveDirectory(require('path').resolve(site));
  const b = await startBrowser(phone ? { width: 390, height: 844, mobile: true } : { width: 1340, height: 740 });
  try {
    await b.go(`http://127.0.0.1:${port}/${phone ? '#lang=en' : '#p=0.6'}`);
    const waits = async (n) => {
      for (let i = 0; i < 200 && !(await b.run(`return obravikPage.waitingNow && obravikPage.waits >= ${n};`)); i++) await sleep(20);
    };
    await waits(1);
    if (phone) {
      await b.click(await b.find('#pad [data-key="Enter"]'));
      await waits(2);
    }
    await b.screenshot(outFile);
  } finally {
    await b.quit();
    stopAll();
  }
})().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
