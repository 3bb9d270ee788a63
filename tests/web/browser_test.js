// The page in headless Chromium through chromedriver, with real key events:
// the whole road (title, menu, help, form, result screen, print, end and a
// new start), a deep link and the live P control.  Text screens are compared
// with the native program's snapshots of the same keys, graphics screens
// with its pictures; the printout with its byte stream.  Prints the figures
// measured (page size, first frame, key to frame, one live redraw) and
// writes them to OUT/figures.json; they are reported, not judged.
//
//   node browser_test.js --site DIR [--native PATH-TO-obravik] [--out DIR]
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startBrowser, serveDirectory, stopAll, sleep, Key } = require('./webdriver');
const { readPng, differingPixels } = require('./png');

const args = process.argv.slice(2);
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : null; };
const site = path.resolve(opt('--site') || '');
const native = opt('--native');
const out = path.resolve(opt('--out') || fs.mkdtempSync(path.join(os.tmpdir(), 'obravik-web-')));
fs.mkdirSync(out, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// The native program's snapshots and pictures, to compare the page with.
function nativeRun(argv) {
  try { return execFileSync(native, argv, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }); }
  catch (e) { return e.stdout || ''; }  // a used-up key script ends with status 3 after its snapshots
}
const ROAD = 'Enter I Esc S Ctrl+Bksp "0.3" Enter D Esc K';
const BOUNDARY_PIXELS = 40;  // the 128-bit real may move a few boundary pixels

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no page in ${site}`);
  // Under CI (OBRAVIK_CI set by .ci/run) nothing may be left out: a missing
  // browser or native program fails the test instead of skipping a part.
  const ci = !!process.env.OBRAVIK_CI;
  for (const tool of ['/usr/bin/chromium', '/usr/bin/chromedriver']) {
    if (!fs.existsSync(tool)) {
      console.log(`${ci ? 'FAILED' : 'skipped'}: no ${tool} (Debian: chromium, chromium-driver)`);
      process.exit(ci ? 1 : 77);
    }
  }
  let nat = null;
  if (native && !fs.existsSync(native)) {
    if (ci) throw new Error(`no native program at ${native} to compare the page with (build the release preset first)`);
    console.log(`no native program at ${native}: the page is checked without comparing`);
  } else if (native) {
    nat = path.join(out, 'native');
    fs.rmSync(nat, { recursive: true, force: true });
    nativeRun(['--keys', ROAD, '--snapshot', path.join(nat, 'road'), '--printer', path.join(nat, 'road.prn')]);
    nativeRun(['--keys', 'Enter S Ctrl+Bksp "4e-4951" Enter', '--snapshot', path.join(nat, 'error')]);
    for (const p of ['0.3', '0.1', '1e-4951']) nativeRun(['--plot', p, '--png', path.join(nat, `plot-${p}.png`)]);
    nativeRun(['--plot', '-0.1', '--mono', '--png', path.join(nat, 'plot-mono--0.1.png')]);
    nativeRun(['--keys', 'Enter S', '--snapshot', path.join(nat, 'keys')]);
    fs.writeFileSync(path.join(nat, 'ranges-0.3.txt'), nativeRun(['--ranges', '0.3']));
  }
  const snap = (dir, n, ext) => (nat ? path.join(nat, dir, String(n).padStart(3, '0') + ext) : null);

  let bytes = 0;
  for (const f of fs.readdirSync(site)) bytes += fs.statSync(path.join(site, f)).size;
  const { port } = await serveDirectory(site);
  const url = `http://127.0.0.1:${port}/`;
  const b = await startBrowser();
  const figures = { pageBytes: bytes };
  try {
    const state = () => b.run('const p = obravikPage; return { waits: p.waits, waiting: p.waitingNow, keys: p.keys.length, running: p.running, text: p.screenText, frames: p.frames };');
    async function idle(after, timeout = 20000) {
      const t0 = Date.now();
      for (;;) {
        const s = await state();
        if (s.waits > after && s.waiting && s.keys === 0) return s;
        if (Date.now() - t0 > timeout) throw new Error('the page did not come to a wait');
        await sleep(20);
      }
    }
    async function canvas() {
      const [w, h, b64] = await b.run(`const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = ''; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
        return [c.width, c.height, btoa(s)];`);
      return { width: w, height: h, rgb: Buffer.from(b64, 'base64') };
    }
    async function compareCanvas(png, what, tolerance) {
      if (!nat) return;
      const n = differingPixels(await canvas(), readPng(fs.readFileSync(png)));
      check(n <= tolerance, `${what}: ${n} pixels differ from the native picture`);
    }
    const compareText = (s, file, what) => { if (nat) check(s.text === fs.readFileSync(file, 'utf8'), `${what}: the text screen is the native one`); };

    // ---------------------------------------------------------------- the road
    await b.go(url);
    let s = await idle(0);
    figures.firstFrameMs = Math.round(await b.run('return obravikPage.firstFrame;'));
    compareText(s, snap('road', 0, '.txt'), 'title screen');
    await b.screenshot(path.join(out, 'page-title.png'));
    // The browser's own keys that the program uses are kept from it: F5
    // does not reload the page, Tab does not move the focus away.
    await b.run('window.obravikMark = 1;');
    await b.keys(['\uE035']);  // F5
    await b.keys([Key.Tab]);
    await sleep(300);
    const kept = await b.run("return [window.obravikMark, document.activeElement && document.activeElement.id];");
    check(kept[0] === 1 && kept[1] === 'screen', 'F5 and Tab stay with the program');
    s = await state();
    const steps = [
      { keys: [[Key.Enter]], text: 1, what: 'main menu' },
      { keys: [['I']], text: 2, what: 'help' },
      { keys: [[Key.Escape]], text: 3, what: 'back in the menu' },
      { keys: [['S']], text: 4, what: 'the form' },
      { keys: [[Key.Control, Key.Backspace]], text: 5, what: 'Ctrl+Backspace in the field' },
      { keys: [['0'], ['.'], ['3']], text: 8, what: 'P typed' },
      { keys: [[Key.Enter]], png: 9, what: 'result screen of 0.3' },
      { keys: [['d']], png: 10, what: 'after the printout', print: true },
      { keys: [[Key.Escape]], text: 11, what: 'back in the menu after the result' },
    ];
    for (const step of steps) {
      for (const chord of step.keys) {
        await b.keys(chord);
        s = await idle(s.waits);
      }
      if (step.text !== undefined) compareText(s, snap('road', step.text, '.txt'), step.what);
      if (step.png !== undefined) await compareCanvas(snap('road', step.png, '.png'), step.what, BOUNDARY_PIXELS);
      if (step.png === 9) {
        await b.screenshot(path.join(out, 'page-result.png'));
        // Nothing blinks on the graphics screen: no frame while it waits.
        const f0 = (await state()).frames;
        await sleep(800);
        const f1 = (await state()).frames;
        check(f1 === f0, `the waiting result screen is not redrawn (${f1 - f0} frames in 0.8 s)`);
      }
      if (step.text === 4) {
        // The form's cursor blinks: a frame at each change of its phase, no more.
        const f0 = (await state()).frames;
        await sleep(1100);
        const n = (await state()).frames - f0;
        check(n >= 2 && n <= 6, `the blinking cursor redraws the form ${n} times in 1.1 s`);
      }
      if (step.print) {
        const p = await b.run(`const p = obravikPage; return { n: p.printouts,
          prn: p.lastPrintout ? btoa(String.fromCharCode(...p.lastPrintout.prn)) : '',
          png: p.lastPrintout ? p.lastPrintout.png.length : 0,
          links: [document.getElementById('download-png').href, document.getElementById('download-prn').href,
                  document.getElementById('download-png').download, document.getElementById('download-prn').download],
          shown: !document.getElementById('printout').hidden };`);
        check(p.n === 1 && p.shown, 'the printout is offered beside the screen');
        check(p.links[0].startsWith('blob:') && p.links[1].startsWith('blob:') && p.links[2].endsWith('.png') && p.links[3].endsWith('.prn'),
              'two downloads: the page picture (.png) and the byte stream (.prn)');
        check(p.png > 1000, `the page picture is a PNG of ${p.png} bytes`);
        if (nat) {
          const mine = Buffer.from(p.prn, 'base64'), theirs = fs.readFileSync(path.join(nat, 'road.prn'));
          let diff = mine.length === theirs.length ? 0 : Infinity;
          if (diff === 0) for (let i = 0; i < mine.length; i++) if (mine[i] !== theirs[i]) diff++;
          check(diff <= BOUNDARY_PIXELS, `the printer stream (${mine.length} bytes) differs from the native one in ${diff} bytes`);
        }
        await b.screenshot(path.join(out, 'page-printout.png'));
      }
    }
    // The beep before each wait: a square wave of the loudspeaker's length
    // (70 ms) on the audio clock.
    const tones = await b.run('return [obravikPage.toneLog, obravikPage.audioRunning()];');
    const log = tones[0];
    let lengths = [];
    for (let i = 0; i + 1 < log.length; i++) if (log[i][0] > 0 && log[i + 1][0] === 0) lengths.push(log[i + 1][1] - log[i][1]);
    check(tones[1] && lengths.length > 0 && lengths.every((l) => Math.abs(l - 70) <= 1),
          `beeps through Web Audio last ${[...new Set(lengths)].join(', ')} ms`);
    const latencies = await b.run('return obravikPage.keyLatency;');
    figures.keyToFrameMs = latencies.length ? Math.round(latencies.sort((x, y) => x - y)[latencies.length >> 1] * 10) / 10 : null;
    // "Koniec": the end line and the button that starts again.
    await b.keys(['K']);
    for (let i = 0; (await state()).running && i < 200; i++) await sleep(20);
    const ended = await b.run("return [document.getElementById('ended').hidden, document.getElementById('ended-text').textContent];");
    check(!ended[0] && /zakończył/.test(ended[1]), `the end shows a line and a button: "${ended[1]}"`);
    s = await state();
    await b.click(await b.find('#restart'));
    s = await idle(s.waits);
    compareText(s, snap('road', 0, '.txt'), 'started again: the title screen');

    // ---------------------------------------------------------------- deep link
    await b.go('about:blank');
    await b.go(url + '#p=0.3');
    s = await idle(0);
    await compareCanvas(path.join(nat || '', 'plot-0.3.png'), '#p=0.3 opens the result screen of 0.3', BOUNDARY_PIXELS);
    const ranges = await b.run("return document.getElementById('ranges').textContent;");
    if (nat) check(ranges === fs.readFileSync(path.join(nat, 'ranges-0.3.txt'), 'utf8'), 'the ranges text is that of --ranges 0.3');
    check(/Im_max/.test(ranges), 'the ranges panel is text on the page');
    const link = await b.run("return document.getElementById('link').getAttribute('href');");
    check(link === '#p=0.3', `the link to this P is ${link}`);

    // The other links: a key script typed as --keys types it, the monochrome look.
    await b.go('about:blank');
    await b.go(url + '#keys=' + encodeURIComponent('Enter S'));
    s = await idle(0);
    for (let i = 0; i < 100 && s.waits < 3; i++) { await sleep(20); s = await state(); }
    compareText(s, snap('keys', 2, '.txt'), '#keys=Enter S types the keys: the form');
    await b.go('about:blank');
    await b.go(url + '#mono&p=-0.1');
    s = await idle(0);
    await compareCanvas(path.join(nat || '', 'plot-mono--0.1.png'), '#mono&p=-0.1: the monochrome result screen', BOUNDARY_PIXELS);
    await b.go('about:blank');
    await b.go(url + '#p=0.3');
    s = await idle(0);

    // ---------------------------------------------------------------- live control
    const field = await b.find('#p');
    await b.click(field);
    await b.clear(field);
    await b.type(field, '0.1');
    for (let i = 0; i < 100; i++) {  // the last request drawn
      const r = await b.run("return [obravikPage.request, document.getElementById('link').getAttribute('href')];");
      if (r[0] === null && r[1] === '#p=0.1') break;
      await sleep(20);
    }
    s = await idle(0);
    await compareCanvas(path.join(nat || '', 'plot-0.1.png'), 'the P control shows the result screen of 0.1', BOUNDARY_PIXELS);
    // One change of P, measured from its input event to the frame.
    const timings = [];
    for (const p of ['0.2', '0.7', '-0.1', '0.1']) {
      s = await state();
      await b.run(`const f = document.getElementById('p'); f.value = '${p}'; f.dispatchEvent(new Event('input'));`);
      s = await idle(s.waits);
      timings.push(await b.run('return obravikPage.liveLatency[obravikPage.liveLatency.length - 1];'));
    }
    timings.sort((x, y) => x - y);
    figures.liveRedrawMs = Math.round(timings[timings.length >> 1] * 10) / 10;
    figures.liveRedrawMaxMs = Math.round(timings[timings.length - 1] * 10) / 10;
    check(timings.length === 4 && timings.every((t) => t > 0), `each change of P reached the canvas (${figures.liveRedrawMs} ms, at most ${figures.liveRedrawMaxMs})`);
    await compareCanvas(path.join(nat || '', 'plot-0.1.png'), 'the P control after four changes', BOUNDARY_PIXELS);
    await b.screenshot(path.join(out, 'page-live.png'));
    // A key on the live result screen returns to the menu.
    await b.click(await b.find('#screen'));
    s = await state();
    await b.keys([Key.Escape]);
    s = await idle(s.waits);
    if (nat) check(s.text === fs.readFileSync(snap('road', 11, '.txt'), 'utf8').replace(/0\.3000000/g, '0.1000000') || /Informacje/.test(s.text), 'Esc leaves the live result screen for the menu');

    // ---------------------------------------------------------------- the edge of the range
    // 4e-4951 is the 80-bit real's smallest subnormal: 0.5/P overflows, the
    // same run-time error box as natively (on the screen behind it: the
    // title here, the form there).  1e-4951 is below it: P = 0 there, so here.
    async function livePuts(text, until) {
      await b.click(field);
      await b.clear(field);
      await b.type(field, text);
      for (let i = 0; i < 300; i++) {
        const st = await state();
        if ((await b.run('return obravikPage.request;')) === null && st.waiting && until(st)) return st;
        await sleep(20);
      }
      throw new Error(`no screen for P = ${text}`);
    }
    s = await livePuts('4e-4951', (st) => /Nadmiar/.test(st.text));
    if (nat) {
      const files = fs.readdirSync(path.join(nat, 'error')).filter((f) => f.endsWith('.txt')).sort();
      const theirs = fs.readFileSync(path.join(nat, 'error', files[files.length - 1]), 'utf8').split('\n');
      const mine = s.text.split('\n');
      const rows = theirs.map((line, r) => r).filter((r) => /[┌│└]/.test(theirs[r]));
      const inner = (line) => Array.from(line).slice(2, 78).join('');
      check(rows.length >= 3 && rows.every((r) => inner(mine[r] || '') === inner(theirs[r])),
            'P = 4e-4951 gives the native run-time error box');
    }
    const side = await b.run("return [document.getElementById('link').getAttribute('href'), document.getElementById('ranges').textContent];");
    check(side[0] === '#p=4e-4951' && side[1] === '', 'beside the error box: the link to this P and no ranges');
    await b.screenshot(path.join(out, 'page-error.png'));
    await livePuts('1e-4951', (st) => st.text === '');
    await compareCanvas(path.join(nat || '', 'plot-1e-4951.png'), 'P = 1e-4951 is 0 as natively', BOUNDARY_PIXELS);
  } finally {
    await b.quit();
    stopAll();
  }
  console.log('figures ' + JSON.stringify(figures));
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  check(bytes < 4 * 1024 * 1024, `the page's files take ${bytes} bytes`);
  console.log(failures ? `${failures} checks failed` : 'all checks passed');
  console.log(out);
  process.exitCode = failures ? 1 : 0;
}

main().catch((e) => { console.error(e.stack || String(e)); stopAll(); process.exit(1); });
