// The page's explorer in headless Chromium, compared with the native
// program's --steps: for a table of P, spectra and h, every marker's colour,
// the verdict, the largest stable h and the stable h-intervals; the readout
// at a pixel under data-window; links that open a state (and junk in them);
// bad input beside its field; the explorer's P and the program's; touch (tap,
// drag, pinch) at phone size.  Screenshots at desktop and phone sizes go to
// OUT.  (Its timings: bench/web_explorer.js.)
//
//   node explorer_test.js --site DIR --native PATH-TO-obravik [--out DIR]
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startBrowser, serveDirectory, stopAll, sleep } = require('./webdriver');

const args = process.argv.slice(2);
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : null; };
const site = path.resolve(opt('--site') || '');
const native = opt('--native');
const out = path.resolve(opt('--out') || fs.mkdtempSync(path.join(os.tmpdir(), 'obravik-explorer-')));
fs.mkdirSync(out, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// --steps of the native program: each eigenvalue's intervals (as texts), the
// intervals of all and the largest stable h from 0, as it prints them.
function nativeSteps(p, lambdas) {
  const file = path.join(out, 'lambdas.txt');
  fs.writeFileSync(file, lambdas.join('\n') + '\n');
  const text = execFileSync(native, ['--steps', p, '--eigenvalues', file], { encoding: 'utf8' });
  // Numbers kept as their texts: the printed digits are what is compared.
  const json = JSON.parse(execFileSync(native, ['--steps', p, '--eigenvalues', file, '--json'], { encoding: 'utf8' })
    .replace(/(?<=[[,:])(-?[0-9][0-9.eE+-]*)(?=[\],}])/g, '"$1"'));
  const allLine = text.split('\n').find((l) => l.startsWith('all eigenvalues: ')) || '';
  const largest = (text.match(/largest stable h from 0: (\S+)/) || [])[1] || null;
  return { each: json.eigenvalues.map((e) => e.intervals), all: json.all, allLine, largest };
}
// h in closed intervals [lo, hi] given as texts (hi null: no end); an h
// written as an end is that end.
function inIntervals(hText, intervals) {
  const h = Number(hText);
  return intervals.some(([lo, hi]) => (lo === hText || hi === hText) ||
    (h >= Number(lo) && (hi === null || h <= Number(hi))));
}
const numbersIn = (s) => (s.match(/-?[0-9][0-9.]*(e[+-]?[0-9]+)?/g) || []);

// The spectra of the named examples as the page makes them (the same formulas).
function heat(n) {
  const dx = 1 / (n + 1), o = [];
  for (let k = 1; k <= n; k++) o.push(String(-4 / (dx * dx) * Math.sin(k * Math.PI / (2 * (n + 1))) ** 2));
  return o;
}

const CASES = [
  { p: '0.6', lambda: ['-1', '-10', '-100'], h: '0.02' },
  { p: '0.6', lambda: ['-1', '-10', '-100'], h: '0.01' },
  { p: '0.5', lambda: ['-1+3i', '-1-3i', '-100'], h: '0.015' },
  { p: '0.5', lambda: ['-1+3i', '-1-3i', '-100'], h: '0.025' },
  { p: '0.12', lambda: heat(30), h: '0.0018' },
  { p: '0.12', lambda: heat(30), h: '0.0022' },
  { p: '0.125', lambda: ['-9.86116044077753', '-1+1i'], h: '0.8' },
  { p: '0.125', lambda: heat(30), h: '0.0019' },                     // the neck of every eigenvalue  // the neck at h = 4/9.86 inside [0, 8/9.86]
  { p: '1', lambda: ['2i', '-2i', '-0.5+1i', '0.1'], h: '0.4' },
  { p: '0', lambda: ['-1', '-3+1i', '-3-1i'], h: '0.5' },
  { p: '2', lambda: ['-1', '-5'], h: '0.2' },      // P > 1/2: a gap in the real interval
  { p: '-0.3', lambda: ['-1', '-2+2i', '-2-2i', '4i'], h: '0.3' },
  { p: '0.3', lambda: ['-7', '-1+1e-3i', '0'], h: '0.25' },
  { p: '0.6', lambda: ['-1', '-10', '-100'], h: 'largest' },
  { p: '0.25', lambda: ['1', '-1'], h: '0.5' },     // a growing mode: no stable h for it
  { p: '0.6', lambda: ['0.01+1i', '0.01-1i'], h: '0.3' },  // stable only from h = 0.1027: no largest h from 0
  { p: '0.3', lambda: ['0'], h: '7' },                // every h
];

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no page in ${site}`);
  for (const tool of ['/usr/bin/chromium', '/usr/bin/chromedriver']) {
    if (!fs.existsSync(tool)) { console.log(`skipped: no ${tool}`); process.exit(77); }
  }
  if (!native || !fs.existsSync(native)) { console.log(`skipped: no native program at ${native}`); process.exit(77); }
  const { port } = await serveDirectory(site);
  const url = `http://127.0.0.1:${port}/`;
  let b = await startBrowser({ width: 1280, height: 900 });
  const E = (expr) => b.run(`return (${expr});`);
  async function open(hash) {
    await b.go('about:blank');
    await b.go(url + hash);
    for (let i = 0; i < 300; i++) {
      if (await E('!!(window.obravikExplorer && obravikExplorer.ready)')) return;
      await sleep(20);
    }
    throw new Error('the explorer did not start');
  }
  const outputs = () => b.run(`const t = (id) => document.getElementById(id).textContent;
    const x = obravikExplorer;
    return { verdict: t('verdict'), verdictClass: document.getElementById('verdict').className, largest: t('largest-h'),
             intervals: t('h-intervals'), inside: x.shown.inside, lambdas: x.shown.lambdas, h: x.shown.hValue,
             window: document.getElementById('explorer').dataset.window, hash: location.hash,
             messages: [...document.querySelectorAll('.ex-msg')].filter((e) => e.textContent).map((e) => e.id + ': ' + e.textContent) };`);
  // The colour of the canvas at a z (CSS pixels under data-window).
  const pixelAt = (x, y) => b.run(`const c = document.getElementById('explorer');
    const w = c.dataset.window.split(',').map(Number);
    const px = (${x} - w[0]) / (w[1] - w[0]) * c.clientWidth, py = (w[3] - ${y}) / (w[3] - w[2]) * c.clientHeight;
    const d = c.getContext('2d').getImageData(Math.round(px * c.width / c.clientWidth), Math.round(py * c.height / c.clientHeight), 1, 1).data;
    return [d[0], d[1], d[2], px, py];`);
  try {
    // ------------------------------------------------------------ the table against --steps
    for (const c of CASES) {
      const nat = nativeSteps(c.p, c.lambda);
      const h = c.h === 'largest' ? nat.largest : c.h;
      const what = `P = ${c.p}, ${c.lambda.length} eigenvalues, h = ${h}`;
      await open(`#p=${encodeURIComponent(c.p)}&lambda=${encodeURIComponent(c.lambda.join(','))}&h=${encodeURIComponent(h)}`);
      const o = await outputs();
      check(o.messages.length === 0, `${what}: opened without a message ${o.messages.join('; ')}`);
      const expected = nat.each.map((iv) => (inIntervals(h, iv) ? '1' : '0')).join('');
      check(o.inside === expected, `${what}: every marker inside or outside as --steps says (${o.inside} / ${expected})`);
      const stable = inIntervals(h, nat.all);
      check((o.verdictClass === 'ex-good') === stable, `${what}: the verdict "${o.verdict}" (stable for all: ${stable})`);
      check((nat.largest || '—') === o.largest || (nat.largest === null && o.largest !== '' && !/^[-+0-9.e]+$/.test(o.largest)),
            `${what}: the largest stable h ${o.largest} (native ${nat.largest})`);
      const mine = numbersIn(o.intervals.replace('h > 0', '')).join(' '), theirs = numbersIn(nat.allLine.replace('h > 0', '')).join(' ');
      check(mine === theirs, `${what}: the stable h-intervals "${o.intervals}" (native "${nat.allLine.trim()}")`);
      // The markers' colours on the canvas: each one that no other covers.
      const [x0, x1] = o.window.split(',').map(Number);
      const pxPerUnit = 1240 / (x1 - x0);
      let seen = 0, right = 0;
      for (let k = 0; k < o.lambdas.length && seen < 6; k++) {
        const [re, im] = o.lambdas[k];
        const alone = o.lambdas.every(([r2, i2], j) => j === k || Math.hypot((r2 - re) * o.h, (i2 - im) * o.h) * pxPerUnit > 14);
        if (!alone) continue;
        const [r, g, bl, px, py] = await pixelAt(re * o.h, im * o.h);
        if (px < 0 || py < 0 || px > 1200 || py > 600) continue;
        seen++;
        const green = g > 150 && r < 120, red = r > 200 && g < 120;
        if ((o.inside[k] === '1' && green && bl < 120) || (o.inside[k] === '0' && red)) right++;
      }
      check(right === seen, `${what}: ${right} of ${seen} markers drawn in their colour`);
    }

    // ------------------------------------------------------------ the outline in double
    // The page draws the core's parametrisation in double: the same points as
    // the core's region_outlines in the software real, each on |R(z)| = 1.
    const outline = await b.run(`const x = obravikExplorer, out = [];
      for (const p of ['0', '0.05', '0.12', '0.125', '0.13', '0.3', '0.6', '1', '2', '-0.3', '1e-6']) {
        const mine = x.outlineCurves(Number(p)), core = x.coreOutlines(p);
        let same = mine.length === core.length && mine.every((c, i) => c.length === core[i].length);
        let far = 0, off = 0, size = 0;
        for (const c of core) for (let i = 0; i < c.length; i++) size = Math.max(size, Math.abs(c[i]));
        mine.forEach((c, k) => { for (let i = 0; i < c.length; i += 2) {
          const zx = c[i], zy = c[i + 1], P = Number(p);
          off = Math.max(off, Math.abs(Math.hypot(1 + zx + P * (zx * zx - zy * zy), zy + 2 * P * zx * zy) - 1));
          if (same) far = Math.max(far, Math.hypot(zx - core[k][i], zy - core[k][i + 1]) / size);
        } });
        out.push([p, same, far, off]);
      }
      return out;`);
    for (const [p, same, far, off] of outline) {
      // At the neck of P = 1/8 the parameter of a point is ill-conditioned
      // (S = sqrt(D) near D = 0): the points move along the curve, not off it.
      check(same && far < (p === '0.125' ? 1e-7 : 1e-12) && off < 1e-9, `P = ${p}: the page's outline is the core's (${same ? 'the same points' : 'other points'}, ${far.toExponential(1)} apart, |R| - 1 within ${off.toExponential(1)})`);
    }

    // ------------------------------------------------------------ the readout at a pixel
    await open('#p=0.6&lambda=-1,-10,-100&h=0.02');
    await b.run("document.getElementById('explorer').scrollIntoView();");
    const box = await E(`(() => { const c = document.getElementById('explorer'); const r = c.getBoundingClientRect();
      return [r.left + c.clientLeft, r.top + c.clientTop, c.clientWidth, c.clientHeight]; })()`);
    for (const [fx, fy] of [[0.3, 0.3], [0.72, 0.5], [0.5, 0.5], [0.1, 0.8], [0.62, 0.52]]) {
      const px = Math.round(box[2] * fx), py = Math.round(box[3] * fy);
      await b.pointer([{ type: 'pointerMove', origin: 'viewport', x: Math.round(box[0] + px), y: Math.round(box[1] + py), duration: 0 }]);
      const r = await E(`{ z: document.getElementById('readout').dataset.z, s: document.getElementById('readout').dataset.stable,
        t: document.getElementById('readout').textContent, w: document.getElementById('explorer').dataset.window }`);
      const w = r.w.split(',').map(Number);
      const zx = w[0] + px / box[2] * (w[1] - w[0]), zy = w[3] - py / box[3] * (w[3] - w[2]);
      const [gx, gy] = (r.z || 'NaN,NaN').split(',').map(Number);
      const tol = 1.01 * (w[1] - w[0]) / box[2];
      const p = 0.6;
      const R = Math.hypot(1 + zx + p * (zx * zx - zy * zy), zy + 2 * p * zx * zy);
      check(Math.abs(gx - zx) <= tol && Math.abs(gy - zy) <= tol && r.s === (R <= 1 ? '1' : '0') && /\|R\(z\)\|/.test(r.t),
            `readout at (${px}, ${py}): z = ${gx.toFixed(4)} ${gy.toFixed(4)}i, expected ${zx.toFixed(4)} ${zy.toFixed(4)}i, ${R <= 1 ? 'stable' : 'unstable'}: "${r.t.split('\n')[0]}"`);
    }

    // Zoom by the buttons, by the wheel about the pointer, pan by the keys, and the reset.
    const zoom = await b.run(`const c = document.getElementById('explorer'), x = obravikExplorer;
      const win = () => c.dataset.window.split(',').map(Number);
      const w0 = win();
      document.getElementById('ex-zoom-in').click(); x.draw();
      const w1 = win();
      const r = c.getBoundingClientRect();
      const px = 200, py = 120, before = x.zAt(px, py);
      c.dispatchEvent(new WheelEvent('wheel', { deltaY: -300, clientX: r.left + c.clientLeft + px, clientY: r.top + c.clientTop + py, bubbles: true, cancelable: true }));
      x.draw();
      const w2 = win(), after = x.zAt(px, py);
      c.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      x.draw();
      const w3 = win();
      document.getElementById('ex-reset').click(); x.draw();
      return { w0, w1, w2, w3, w4: win(), before, after };`);
    const width = (w) => w[1] - w[0];
    check(Math.abs(width(zoom.w1) - width(zoom.w0) / 1.5) < 1e-9 * width(zoom.w0), `"+" zooms in by 1.5: ${width(zoom.w0).toFixed(4)} -> ${width(zoom.w1).toFixed(4)}`);
    check(width(zoom.w2) < width(zoom.w1) && Math.hypot(zoom.before[0] - zoom.after[0], zoom.before[1] - zoom.after[1]) < 1e-9,
          'the wheel zooms in about the point under the pointer');
    check(zoom.w3[0] > zoom.w2[0] && Math.abs(width(zoom.w3) - width(zoom.w2)) < 1e-12, 'the arrow keys pan the focused view');
    check(zoom.w4.every((v, i) => Math.abs(v - zoom.w0[i]) < 1e-12), 'the reset shows the whole region again');

    // ------------------------------------------------------------ links
    const link = '#p=0.3&example=heat:12&h=0.003&t=0.2&pick=3&over=0.125,1&ref=euler,second-order&view=-6,2,-3,3';
    await open(link);
    let s = await E(`{ state: obravikExplorer.state, lambda: document.getElementById('lambda').value, p: document.getElementById('ex-p').value,
      window: document.getElementById('explorer').dataset.window, legend: document.getElementById('ex-legend').textContent,
      program: document.getElementById('p').value, link: obravikExplorer.linkOf() }`);
    const w = s.window.split(',').map(Number);
    check(s.state.overlays.join() === '0.125,1' && s.state.refEuler && s.state.refSecond && s.state.pick === 2 && s.state.t === '0.2' &&
          s.state.example && s.state.example.n === 12 && s.lambda.split(',').length === 12 && s.p === '0.3',
          'a link opens P, the example, h, T, the picked eigenvalue, the overlays and the reference curves');
    check(w[0] <= -6 + 1e-9 && w[1] >= 2 - 1e-9 && w[2] <= -3 + 1e-9 && w[3] >= 3 - 1e-9 && Math.min(w[1] - w[0] - 8, w[3] - w[2] - 6) < 1e-9,
          `the link's view is shown whole with equal scales: ${s.window}`);
    check(s.program === '0.3', 'the program opens with the P of the link');
    const first = s;
    await open(s.link);
    s = await E(`{ state: obravikExplorer.state, window: document.getElementById('explorer').dataset.window, link: obravikExplorer.linkOf() }`);
    const noView = (st) => JSON.stringify(Object.assign({}, st, { view: null }));
    const linkNoView = (l) => l.replace(/&view=[^&]*/, '');
    check(noView(s.state) === noView(first.state) && linkNoView(s.link) === linkNoView(first.link),
          `the link the page makes opens the same state: ${first.link}`);
    const ws = s.window.split(',').map(Number), wf = first.window.split(',').map(Number);
    check(ws.every((v, i) => Math.abs(v - wf[i]) <= 1e-6 * (wf[1] - wf[0])), 'and the same window');
    // The link follows the work.
    await b.run("const f = document.getElementById('h'); f.value = '0.0025'; f.dispatchEvent(new Event('input'));");
    await sleep(100);
    check((await E('location.hash')).includes('h=0.0025'), 'a change of h is in the page\'s link at the next frame');

    // ------------------------------------------------------------ junk and bad input
    await open('#p=abc&lambda=-1,zz,3&h=-2&over=1,<b>x</b>&view=1,2&ref=nope&pick=x&example=heat:0');
    s = await outputs();
    const junk = s.messages.join(' | ');
    check(/ex-p-msg/.test(junk) && /lambda-msg/.test(junk) && /h-msg/.test(junk) && /view-msg/.test(junk) && /ex-overlay-msg/.test(junk),
          `junk in a link is named beside its fields: ${junk}`);
    check(s.hash.includes('p=0.6') && s.hash.includes('h=0.02') && s.inside === '110',
          'and leaves the defaults: P = 0.6, lambda = -1, -10, -100, h = 0.02');
    check(await E("document.querySelectorAll('#explorer-section b, #explorer-section img').length === 0"), 'nothing from a link becomes markup');
    await open('#p=0.6&lambda=-1,-10,-100&h=0.02');
    const before = await outputs();
    const bad = [
      ['lambda', '-1, -2+, 3', 'lambda-msg'], ['lambda', '', 'lambda-msg'], ['h', '0', 'h-msg'], ['h', '-0.1', 'h-msg'],
      ['h', 'x', 'h-msg'], ['a', '5', 'ex-a-msg'], ['v', '-1', 'ex-v-msg'], ['ex-p', '1e99999', 'ex-p-msg'],
      ['ex-time', '-3', 't-msg'],
    ];
    for (const [id, value, msg] of bad) {
      await b.run(`const f = document.getElementById('${id}'); f.value = ${JSON.stringify(value)}; f.dispatchEvent(new Event('input'));`);
      const o = await outputs();
      const m = await E(`document.getElementById('${msg}').textContent`);
      check(m !== '' && o.largest === before.largest && o.intervals === before.intervals && o.inside === before.inside && o.verdict === before.verdict,
            `#${id} = "${value}": "${m}" beside it, nothing else changes`);
      await open('#p=0.6&lambda=-1,-10,-100&h=0.02');
    }
    for (const [text] of [['1 2 3\n4 5', /square/], ['1 x\n2 3', /x/], ['', /empty|pusta/]]) {
      await b.run(`document.getElementById('matrix').value = ${JSON.stringify(text)}; document.getElementById('matrix-go').click();`);
      const m = await E("document.getElementById('matrix-msg').textContent");
      const o = await outputs();
      check(m !== '' && o.largest === before.largest && o.inside === before.inside, `matrix ${JSON.stringify(text)}: "${m}"`);
    }
    // The language of the page (its switch): the explorer's texts and a
    // message shown follow it, and the link keeps the explorer's state.
    const speak = async (lang) => {
      await b.run(`const a = document.querySelector('a[data-lang=${lang}]');
        if (a) a.click(); else document.documentElement.lang = '${lang}';`);
      await sleep(150);
      return E("[document.getElementById('h-msg').textContent, document.getElementById('ex-title').textContent, location.hash]");
    };
    await b.run("const f = document.getElementById('h'); f.value = '0'; f.dispatchEvent(new Event('input'));");
    const en = await speak('en');
    const pl = await speak('pl');
    check(/must be/.test(en[0]) && /Explorer/.test(en[1]) && /musi/.test(pl[0]) && /Eksplorator/.test(pl[1]),
          `the explorer speaks the page's language: "${en[0]}", "${pl[0]}"`);
    check(/lambda=-1,-10,-100/.test(pl[2]) && /h=0\.02/.test(pl[2]) && /p=0\.6/.test(pl[2]), `and the switch keeps its state in the link: ${pl[2]}`);

    // ------------------------------------------------------------ a matrix's eigenvalues (Eigen)
    await open('#p=0.5&matrix=0,1;-100,-10&h=0.05');
    s = await outputs();
    const matrixList = await E("document.getElementById('lambda').value");
    const nat = nativeSteps('0.5', matrixList.split(/,\s*/));
    check(s.lambdas.length === 2 && Math.abs(s.lambdas[0][0] + 5) < 1e-12 && Math.abs(Math.abs(s.lambdas[0][1]) - Math.sqrt(75)) < 1e-12,
          `the matrix [0 1; -100 -10] has the eigenvalues ${matrixList}`);
    check(s.largest === nat.largest && s.inside === nat.each.map((iv) => (inIntervals('0.05', iv) ? '1' : '0')).join(''),
          `and its largest stable h is that of --steps: ${s.largest}`);

    // ------------------------------------------------------------ the explorer's P and the program's
    await open('#p=0.6&lambda=-1,-10,-100&h=0.02');
    await b.run("const f = document.getElementById('ex-p'); f.value = '0.25'; f.dispatchEvent(new Event('input'));");
    let synced = false;
    for (let i = 0; i < 200 && !synced; i++) {
      synced = await E("document.getElementById('p').value === '0.25' && document.getElementById('link').getAttribute('href').includes('0.25')");
      if (!synced) await sleep(20);
    }
    check(synced, "the program's P follows the explorer's");
    await b.run("const f = document.getElementById('p'); f.value = '0.7'; f.dispatchEvent(new Event('input'));");
    synced = false;
    for (let i = 0; i < 200 && !synced; i++) {
      synced = await E("document.getElementById('ex-p').value === '0.7' && obravikExplorer.shown.spectrum.p === '0.7'");
      if (!synced) await sleep(20);
    }
    check(synced, "and the explorer's P follows the program's");
    await b.run("document.querySelector('[data-preset=ralston]').click();");
    s = await E("[document.getElementById('ex-p').value, document.getElementById('a').value, document.getElementById('v').value, document.getElementById('ex-preset-why').textContent]");
    check(Number(s[0]) === 0.5 && Math.abs(Number(s[1]) - 2 / 3) < 1e-12 && s[2] === '0.75' && s[3].length > 10, `the Ralston preset: P = ${s[0]}, a = ${s[1]}, v = ${s[2]}`);
    await b.run("for (const [id, v] of [['a', '0.5'], ['v', '0.5']]) { const f = document.getElementById(id); f.value = v; f.dispatchEvent(new Event('input')); }");
    check(await E("document.getElementById('ex-p').value === '0.25'"), 'a = 0.5, v = 0.5 give P = 0.25');

    // ------------------------------------------------------------ 1000 eigenvalues
    const heat1000 = [];
    { const n = 1000, dx = 1 / (n + 1); for (let k = 1; k <= n; k++) heat1000.push(String(-4 / (dx * dx) * Math.sin(k * Math.PI / (2 * (n + 1))) ** 2)); }
    await open('#p=0.6&lambda=-1&h=1e-7');
    await b.run(`obravikExplorer.computeSpectrum(${JSON.stringify(heat1000.join(','))});`);
    const largest1000 = await E("document.getElementById('largest-h').textContent");
    const nat1000 = nativeSteps('0.6', heat1000);
    check(largest1000 === nat1000.largest, `1000 eigenvalues: the largest stable h ${largest1000} is that of --steps (${nat1000.largest})`);

    // ------------------------------------------------------------ screenshots, desktop
    await open('#p=0.6&example=heat:20&h=0.0011&over=0.125,1&ref=euler,second-order');
    await b.run("document.getElementById('explorer-section').scrollIntoView();");
    await sleep(200);
    await b.screenshot(path.join(out, 'explorer-desktop.png'));
    await open('#p=0.5&lambda=-1,-10,-1%2B8i,-1-8i&h=0.24&pick=3');
    await b.run("document.getElementById('explorer-section').scrollIntoView();");
    await sleep(200);
    await b.screenshot(path.join(out, 'explorer-desktop-unstable.png'));
    await b.quit();

    // ------------------------------------------------------------ phone: tap, drag, pinch
    b = await startBrowser({ width: 390, height: 844, mobile: true });
    await open('#p=0.6&lambda=-1,-10,-100&h=0.02&over=1&ref=euler');
    const fits = await E('document.documentElement.scrollWidth <= window.innerWidth + 1');
    check(fits, 'at 390 px wide nothing runs off the side of the page');
    await b.run("document.getElementById('explorer').scrollIntoView();");
    await sleep(200);
    const pbox = await E(`(() => { const c = document.getElementById('explorer'); const r = c.getBoundingClientRect();
      return [r.left + c.clientLeft + c.clientWidth / 2, r.top + c.clientTop + c.clientHeight / 2]; })()`);
    const at = (dx, dy) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(pbox[0] + dx), y: Math.round(pbox[1] + dy), duration: 0 });
    const win = async () => (await E("document.getElementById('explorer').dataset.window")).split(',').map(Number);
    const w0 = await win();
    await b.touch([[at(10, 10), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]]);
    const tap = await E("document.getElementById('readout').textContent");
    check(/\|R\(z\)\|/.test(tap), `a tap shows the readout: "${tap.split('\n')[0]}"`);
    await b.touch([[at(0, 0), { type: 'pointerDown', button: 0 }, { ...at(40, 0), duration: 100 }, { ...at(80, 0), duration: 100 },
                    { type: 'pointerUp', button: 0 }]]);
    const w1 = await win();
    check(w1[0] < w0[0] - 1e-6 && Math.abs((w1[1] - w1[0]) - (w0[1] - w0[0])) < 1e-9, `a drag pans the view: ${w0[0].toFixed(3)} -> ${w1[0].toFixed(3)}`);
    await b.touch([
      [at(-20, 0), { type: 'pointerDown', button: 0 }, { ...at(-50, 0), duration: 150 }, { ...at(-80, 0), duration: 150 }, { type: 'pointerUp', button: 0 }],
      [at(20, 0), { type: 'pointerDown', button: 0 }, { ...at(50, 0), duration: 150 }, { ...at(80, 0), duration: 150 }, { type: 'pointerUp', button: 0 }],
    ]);
    const w2 = await win();
    check(w2[1] - w2[0] < 0.6 * (w1[1] - w1[0]), `a pinch zooms in: width ${(w1[1] - w1[0]).toFixed(3)} -> ${(w2[1] - w2[0]).toFixed(3)}`);
    await b.run("document.getElementById('ex-reset').click();");
    await sleep(100);
    await b.run("document.getElementById('explorer-section').scrollIntoView();");
    await sleep(200);
    await b.screenshot(path.join(out, 'explorer-phone.png'));
    await b.run("document.getElementById('ex-solution').scrollIntoView();");
    await sleep(200);
    await b.screenshot(path.join(out, 'explorer-phone-solution.png'));
    await b.run("document.getElementById('h').scrollIntoView();");
    await sleep(200);
    await b.screenshot(path.join(out, 'explorer-phone-controls.png'));
  } finally {
    await b.quit();
    stopAll();
  }
  console.log(failures ? `${failures} checks failed` : 'all checks passed');
  console.log(out);
  process.exitCode = failures ? 1 : 0;
}

main().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
