// The README's picture of the page: the result screen of P = 0.6 with the
// controls and the ranges beside it, in headless Chromium.
//
//   node page_picture.js SITE-DIR OUT.png
'use strict';

const { startBrowser, serveDirectory, stopAll, sleep } = require('./webdriver');

(async () => {
  const [site, outFile] = process.argv.slice(2);
  const { port } = await serveDirectory(require('path').resolve(site));
  const b = await startBrowser({ width: 1340, height: 740 });
  try {
    await b.go(`http://127.0.0.1:${port}/#p=0.6`);
    for (let i = 0; i < 200 && !(await b.run('return obravikPage.waitingNow;')); i++) await sleep(20);
    await b.screenshot(outFile);
  } finally {
    await b.quit();
    stopAll();
  }
})().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
