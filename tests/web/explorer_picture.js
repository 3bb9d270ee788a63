// The README's pictures of the explorer: the heat equation's spectrum on the
// region of P = 0.125, h a little above the largest stable one (its fastest
// mode outside and growing), with overlays and Euler's curve, at desktop
// size (OUT-desktop.png, the whole explorer) and at phone size
// (OUT-phone.png), in headless Chromium.
//
//   node explorer_picture.js SITE-DIR OUT
'use strict';

const { startBrowser, serveDirectory, stopAll, sleep } = require('./webdriver');

const STATE = '#p=0.125&example=heat:24&h=0.0033&over=0.5,1&ref=euler&lang=en';

async function picture(b, port, file) {
  await b.go(`http://127.0.0.1:${port}/${STATE}`);
  const ready = () => b.run('return !!(window.obravikExplorer && obravikExplorer.ready);');
  for (let i = 0; i < 500 && !(await ready()); i++) await sleep(20);
  if (!(await ready())) throw new Error('the explorer did not start');
  await b.run("document.getElementById('explorer-section').scrollIntoView();");
  await sleep(300);
  await b.screenshot(file);
}

(async () => {
  const [site, out] = process.argv.slice(2);
  const { port } = await serveDirectory(require('path').resolve(site));
  let b = await startBrowser({ width: 1280, height: 1180 });
  try {
    await picture(b, port, `${out}-desktop.png`);
    await b.quit();
    b = await startBrowser({ width: 390, height: 844, mobile: true });
    await picture(b, port, `${out}-phone.png`);
  } finally {
    await b.quit();
    stopAll();
  }
})().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
