// A live redraw of P on the page, in headless Chromium at 1280 × 900: the P
// control changed (its input event) and the program's result screen of the
// new P on the canvas, as the page measures it (?test: liveLatency, from the
// event to the frame).  Each round opens the page at #p=0.3 and types COUNT
// values of P one after another (0.20, 0.21, ... 0.69, each a new P); the
// figure of a round is its median, and the best round is reported (other
// work on the machine only adds).  With --also, further builds of the page
// take turns with the first, round by round.
//
//   node bench/web_live_redraw.js SITE-DIR [ROUNDS] [COUNT] [--also SITE-DIR2 ...]
'use strict';

const path = require('path');
const { startBrowser, serveDirectory, stopAll, sleep } = require('../tests/web/webdriver');

const args = process.argv.slice(2);
const alsoAt = args.indexOf('--also');
const sites = [args[0] || 'build/web/site', ...(alsoAt >= 0 ? args.slice(alsoAt + 1) : [])].map((d) => path.resolve(d));
const rest = alsoAt >= 0 ? args.slice(1, alsoAt) : args.slice(1);
const rounds = Number(rest[0] || 5);
const count = Math.min(Number(rest[1] || 50), 500);

const TYPE = `const [count, done] = [arguments[0], arguments[arguments.length - 1]];
  const page = obravikPage, field = document.getElementById('p');
  const times = [];
  let n = 0;
  const next = () => {
    if (n >= count) { times.sort((a, b) => a - b); done({ median: times[times.length >> 1], min: times[0] }); return; }
    const waits = page.waits;
    field.value = (0.2 + (n % 50) / 100).toFixed(2);
    n++;
    field.dispatchEvent(new Event('input'));
    const look = () => {
      if (page.waits > waits && page.waitingNow) { const l = page.test.liveLatency; times.push(l[l.length - 1]); setTimeout(next, 0); }
      else setTimeout(look, 0);
    };
    look();
  };
  next();`;

(async () => {
  const servers = await Promise.all(sites.map((d) => serveDirectory(d)));
  const b = await startBrowser({ width: 1280, height: 900 });
  const best = sites.map(() => Infinity), medians = sites.map(() => []);
  try {
    for (let r = 0; r < rounds; r++) {
      for (let k = 0; k < sites.length; k++) {
        await b.go('about:blank');
        await b.go(`http://127.0.0.1:${servers[k].port}/?test#p=0.3`);
        for (let i = 0; i < 500 && !(await b.run('return !!(window.obravikPage && obravikPage.waitingNow && obravikPage.frames > 0);')); i++) await sleep(10);
        await sleep(300);
        const m = await b.runAsync(TYPE, count);
        medians[k].push(m.median);
        best[k] = Math.min(best[k], m.median);
      }
    }
  } finally {
    await b.quit();
    stopAll();
  }
  const out = sites.map((s, k) => ({ site: s, bestRoundMedianMs: Math.round(best[k] * 100) / 100,
    roundMedians: medians[k].map((v) => Math.round(v * 100) / 100) }));
  console.log(JSON.stringify(out, null, 2));
})().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
