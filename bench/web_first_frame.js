// The page's first frame beside the plain page (bench/plain_page: |1 + z +
// P·z²| evaluated in JavaScript on a 600 × 600 grid into a canvas), in
// headless Chromium at 1280 × 900.  Each round loads, in an order that turns
// from round to round, OBRAVIK opened at #p=0.6 (its result screen), OBRAVIK
// opened plain (the title screen) and the plain page at #p=0.6; the first
// frame is performance.now() when the picture is put on the canvas
// (obravikPage.firstFrame, plainFirstFrame), counted from the navigation's
// start.  Every load is on a loopback address of its own (127.0.0.2, .3, ...),
// a new site for the browser: a new renderer process, nothing compiled or
// cached by an earlier load (--same-site loads all from 127.0.0.1, as a
// returning visitor without the HTTP cache).  Prints the medians, the best
// and the median of the round's ratios OBRAVIK / plain.
//
//   node bench/web_first_frame.js SITE-DIR [ROUNDS] [OUT.json] [--same-site] [--also SITE-DIR2 ...]
//
// --also loads further builds of the page in the same rounds (pageAtP2,
// pagePlain2, ...: to compare two versions of the page side by side).
'use strict';

const fs = require('fs');
const path = require('path');
const { startBrowser, serveDirectory, stopAll, sleep } = require('../tests/web/webdriver');

const args = process.argv.slice(2);
const sameSite = args.includes('--same-site');
const alsoAt = args.indexOf('--also');
const also = alsoAt >= 0 ? args.slice(alsoAt + 1).map((d) => path.resolve(d)) : [];
const [siteArg, roundsArg, outFile] = (alsoAt >= 0 ? args.slice(0, alsoAt) : args).filter((a) => a !== '--same-site');
const site = path.resolve(siteArg || 'build/web/site');
const plain = path.join(__dirname, 'plain_page');
const rounds = Math.min(Number(roundsArg || 15), 120);

const loads = {
  pageAtP: { dir: site, hash: '#p=0.6', read: 'obravikPage.firstFrame' },
  pagePlain: { dir: site, hash: '', read: 'obravikPage.firstFrame' },
  plainPage: { dir: plain, hash: '#p=0.6', read: 'window.plainFirstFrame' },
};
also.forEach((dir, i) => {
  loads[`pageAtP${i + 2}`] = { dir, hash: '#p=0.6', read: 'obravikPage.firstFrame' };
  loads[`pagePlain${i + 2}`] = { dir, hash: '', read: 'obravikPage.firstFrame' };
});
const median = (a) => { const s = a.slice().sort((p, q) => p - q); const n = s.length; return n % 2 ? s[n >> 1] : (s[n / 2 - 1] + s[n / 2]) / 2; };
const round2 = (v) => Math.round(v * 100) / 100;

async function serve(dir, k) {
  if (sameSite) return serveDirectory(dir);
  const host = `127.0.0.${2 + (k % 250)}`;
  try {
    return { ...(await serveDirectory(dir, { host })), host };
  } catch (e) {
    return serveDirectory(dir);  // no loopback addresses beyond 127.0.0.1 here
  }
}

(async () => {
  const names = Object.keys(loads);
  const times = Object.fromEntries(names.map((n) => [n, []]));
  const b = await startBrowser({ width: 1280, height: 900 });
  let k = 0;
  try {
    await b.go('about:blank');
    for (let r = 0; r < rounds; r++) {
      for (let j = 0; j < names.length; j++) {
        const name = names[(r + j) % names.length];
        const load = loads[name];
        const { port, server, host = '127.0.0.1' } = await serve(load.dir, k++);
        await b.go(`http://${host}:${port}/${load.hash}`);
        let t = 0;
        for (let i = 0; i < 500 && !(t = await b.run(`return (${load.read}) || 0;`)); i++) await sleep(10);
        if (!t) throw new Error(`${name}: no first frame (${await b.run("return document.getElementById('loading') ? document.getElementById('loading').textContent : ''")})`);
        times[name].push(t);
        await b.go('about:blank');
        server.close();
      }
    }
  } finally {
    await b.quit();
    stopAll();
  }
  const figures = { rounds, freshSitePerLoad: !sameSite };
  for (const n of names) {
    figures[n + 'MedianMs'] = round2(median(times[n]));
    figures[n + 'BestMs'] = round2(Math.min(...times[n]));
  }
  for (const n of names.filter((x) => x !== 'plainPage')) {
    figures[n + 'OverPlain'] = round2(median(times[n].map((v, i) => v / times.plainPage[i])));
  }
  console.log(JSON.stringify(figures, null, 2));
  if (outFile) fs.writeFileSync(outFile, JSON.stringify(figures, null, 2) + '\n');
})().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
