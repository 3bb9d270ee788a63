// The page's explorer, timed in headless Chromium at 1280x900: a pan or zoom
// step (drawn and rasterised: a pixel read back waits for it), a change of h
// and of the eigenvalues (markers, verdict, solution and the frame), the
// stable h of 1000 eigenvalues (the heat equation's) in the WebAssembly and
// with the page's update, a change of P, the page's first frame, and the
// site's size with the explorer's share.  Each figure is the median of its
// runs, the best of ROUNDS page loads (other work on the machine only adds).
//
//   node bench/web_explorer.js SITE-DIR [ROUNDS] [OUT.json]
'use strict';

const fs = require('fs');
const path = require('path');
const { startBrowser, serveDirectory, stopAll, sleep } = require('../tests/web/webdriver');

const [siteArg, roundsArg, outFile] = process.argv.slice(2);
const site = path.resolve(siteArg || 'build/web/site');
const rounds = Number(roundsArg || 5);

const MEASURE = `const x = obravikExplorer;
  const ctx = document.getElementById('explorer').getContext('2d');
  const flush = () => ctx.getImageData(0, 0, 1, 1);
  const med = (n, f) => { const a = []; for (let i = 0; i < n; i++) { const t = performance.now(); f(i); a.push(performance.now() - t); }
                          a.sort((p, q) => p - q); return a[a.length >> 1]; };
  const r = {};
  r.panZoomMs = med(60, (i) => { x.state.view = [-1 + 0.01 * i, 0.2, 0.005 * (1 + i / 100)]; x.draw(); flush(); });
  r.hChangeMs = med(40, (i) => { x.applyH(String(0.005 + 0.0005 * i)); x.draw(); flush(); });
  r.lambdaChangeMs = med(20, (i) => { x.computeSpectrum('-1, -10, -' + (100 + i)); x.draw(); flush(); });
  r.pChangeMs = med(10, (i) => { x.setP(String(0.6 + i / 1000)); x.draw(); flush(); });
  const heat = [], n = 1000, dx = 1 / (n + 1);
  for (let k = 1; k <= n; k++) heat.push(String(-4 / (dx * dx) * Math.sin(k * Math.PI / (2 * (n + 1))) ** 2));
  const list = heat.join(',');
  r.steps1000WasmMs = med(7, () => x.spectrumOf(x.state.p, list));
  r.steps1000PageMs = med(7, () => { x.computeSpectrum(list); x.draw(); flush(); });
  r.hChange1000Ms = med(10, (i) => { x.applyH(String(1e-7 * (1 + i / 10))); x.draw(); flush(); });
  r.firstFrameMs = obravikPage.firstFrame;
  return r;`;

(async () => {
  // The files as served, and their gzipped copies beside them (when the build makes them).
  let bytes = 0, explorer = 0, gz = 0, explorerGz = 0;
  for (const f of fs.readdirSync(site)) {
    const n = fs.statSync(path.join(site, f)).size;
    const zipped = f.endsWith('.gz');
    if (zipped) gz += n; else bytes += n;
    if (/^explorer\./.test(f)) { if (zipped) explorerGz += n; else explorer += n; }
  }
  const { port } = await serveDirectory(site);
  const b = await startBrowser({ width: 1280, height: 900 });
  const best = {};
  try {
    for (let k = 0; k < rounds; k++) {
      await b.go('about:blank');
      await b.go(`http://127.0.0.1:${port}/#p=0.6&lambda=-1,-10,-100&h=0.02&over=0.125,1&ref=euler,second-order`);
      for (let i = 0; i < 300 && !(await b.run('return !!(window.obravikExplorer && obravikExplorer.ready);')); i++) await sleep(20);
      await sleep(300);
      const r = await b.run(MEASURE);
      for (const [key, v] of Object.entries(r)) best[key] = Math.min(best[key] ?? Infinity, v);
    }
  } finally {
    await b.quit();
    stopAll();
  }
  const figures = { siteBytes: bytes, explorerFilesBytes: explorer, siteGzBytes: gz, explorerFilesGzBytes: explorerGz };
  for (const [key, v] of Object.entries(best)) figures[key] = Math.round(v * 100) / 100;
  console.log(JSON.stringify(figures, null, 2));
  if (outFile) fs.writeFileSync(outFile, JSON.stringify(figures, null, 2) + '\n');
})().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
