// The page in headless Chromium through chromedriver, with real key events:
// the whole road (title, menu, help, form, result screen, print, end and a
// new start), a deep link and the live P control, in a Polish browser; the
// page's languages (the link's, the browser's, the switch that keeps the
// program's screen) in an English one too.  Text screens are compared
// with the native program's snapshots of the same keys in the same
// language, graphics screens with its pictures; the printout with its byte
// stream.  Prints the figures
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
// The road of the language switch: the page switches after the keys of
// SWITCH_AT (the number of keys typed) to the language beside it, and the
// canvas then shows the screen of as many keys in that language: the menu's
// second item, a help page, the form with a P typed, the result screen, it
// after a printout, the end question with its Yes chosen.
const SWITCH_ROAD = ['Enter', 'Down', 'Up', 'Enter', 'PgDn', 'Esc', 'S', 'Ctrl+Bksp', '0', '.', '3', 'Enter', 'D', 'Esc', 'Esc', 'Left'];
const SWITCH_AT = [[2, 'en'], [5, 'pl'], [11, 'en'], [12, 'pl'], [13, 'en'], [16, 'pl'], [16, 'en']];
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
    // N on a result screen opens the entry with its P, Enter shows it again, Esc returns to the menu.
    nativeRun(['--keys', 'Enter S Ctrl+Bksp "0.3" Enter N Enter Esc', '--snapshot', path.join(nat, 'again')]);
    // The on-screen keys' road: the menu's second item, the entry's 0.6, its result screen.
    nativeRun(['--keys', 'Enter Down Enter Enter', '--snapshot', path.join(nat, 'pad')]);
    nativeRun(['--keys', 'Enter F1 PgDn', '--snapshot', path.join(nat, 'help')]);
    fs.writeFileSync(path.join(nat, 'ranges-0.3.txt'), nativeRun(['--ranges', '0.3']));
    // The same in English, and the switch's road in both languages.
    for (const lang of ['pl', 'en']) {
      nativeRun(['--lang', lang, '--keys', SWITCH_ROAD.join(' '), '--snapshot', path.join(nat, 'switch-' + lang),
                 '--printer', path.join(nat, `switch-${lang}.prn`)]);
    }
    nativeRun(['--lang', 'en', '--keys', 'Enter S Enter', '--snapshot', path.join(nat, 'en')]);
    nativeRun(['--lang', 'en', '--plot', '0.3', '--png', path.join(nat, 'plot-en-0.3.png')]);
    nativeRun(['--lang', 'en', '--plot', '-0.1', '--mono', '--png', path.join(nat, 'plot-en-mono--0.1.png')]);
    fs.writeFileSync(path.join(nat, 'ranges-en-0.3.txt'), nativeRun(['--lang', 'en', '--ranges', '0.3']));
  }
  const snap = (dir, n, ext) => (nat ? path.join(nat, dir, String(n).padStart(3, '0') + ext) : null);

  // The site's files, and what a browser transfers where the precompressed NAME.gz is served.
  let bytes = 0, transfer = 0;
  for (const f of fs.readdirSync(site)) {
    if (f.endsWith('.gz')) continue;
    const n = fs.statSync(path.join(site, f)).size, gz = path.join(site, f + '.gz');
    bytes += n;
    transfer += fs.existsSync(gz) ? fs.statSync(gz).size : n;
  }
  // The program's WebAssembly comes late when the address asks (?slow): the
  // page shows that it is loading.
  const slow = (req) => /slow/.test(req.headers.referer || '') && /\.wasm$/.test(req.url);
  const { port } = await serveDirectory(site, { delay: (req) => (slow(req) ? 1500 : 0) });
  const url = `http://127.0.0.1:${port}/?test`;  // ?test: the page keeps its measurements
  let b = await startBrowser({ lang: 'pl' });  // a Polish browser: the page and the program speak Polish
  const figures = { pageBytes: bytes, transferBytes: transfer };
  try {
    const state = () => b.run(`const p = obravikPage; return { waits: p.waits, waiting: p.waitingNow, keys: p.keys.length,
      running: p.running, text: p.test.screenText, frames: p.frames, printouts: p.printouts };`);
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
      // The canvas holds the picture whole-multiple enlarged: one pixel of each block.
      const [w, h, b64] = await b.run(`const p = obravikPage.shownPicture();
        let s = ''; for (let i = 0; i < p.rgb.length; i++) s += String.fromCharCode(p.rgb[i]);
        return [p.width, p.height, btoa(s)];`);
      return { width: w, height: h, rgb: Buffer.from(b64, 'base64') };
    }
    async function compareCanvas(png, what, tolerance) {
      if (!nat) return;
      const n = differingPixels(await canvas(), readPng(fs.readFileSync(png)));
      check(n <= tolerance, `${what}: ${n} pixels differ from the native picture`);
    }
    const compareText = (s, file, what) => { if (nat) check(s.text === fs.readFileSync(file, 'utf8'), `${what}: the text screen is the native one`); };

    // Every text of the page in one language and none of the other's: the
    // texts and labels of its elements (the explorer's too) and its title,
    // searched for each text of the other language's table that differs
    // from this one's (its parts between the {places}); the English page
    // has no Polish letter either.  The noscript line (both languages) and
    // the names of the languages are left out.
    async function audit(lang, what) {
      const [words, table] = await b.run(`const out = [document.title];
        for (const el of document.querySelectorAll('body *')) {
          if (el.closest('noscript, #lang, script, style')) continue;
          for (const n of el.childNodes) if (n.nodeType === 3 && n.textContent.trim()) out.push(n.textContent.trim());
          for (const a of ['aria-label', 'title', 'alt', 'placeholder']) if (el.hasAttribute(a)) out.push(el.getAttribute(a));
        }
        return [out, JSON.parse(JSON.stringify(window.obravikTexts))];`);
      const flat = (o, into = {}, prefix = '') => {
        for (const [k, v] of Object.entries(o || {})) {
          if (typeof v === 'string') into[prefix + k] = v;
          else if (v && typeof v === 'object') flat(v, into, prefix + k + '.');
        }
        return into;
      };
      const mine = flat(table[lang]), theirs = flat(table[lang === 'pl' ? 'en' : 'pl']);
      const all = words.join('\n'), mineAll = Object.values(mine).join('\n');
      const left = new Set();
      for (const [k, v] of Object.entries(theirs)) {
        if (mine[k] === v) continue;
        for (const part of v.split(/\{\w+\}/).map((x) => x.trim())) {
          if (part.length >= 6 && !mineAll.includes(part) && all.includes(part)) left.add(part);
        }
      }
      if (lang === 'en') for (const w of words) if (/[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ„]/.test(w)) left.add(w);
      check(left.size === 0 && (await b.run('return document.documentElement.lang;')) === lang,
            `${what}: every text of the page in ${lang} (${words.length} texts)${left.size ? '; left: ' + [...left].join(' | ') : ''}`);
    }

    // ---------------------------------------------------------------- the road
    await b.go(url);
    let s = await idle(0);
    figures.firstFrameMs = Math.round(await b.run('return obravikPage.firstFrame;'));
    compareText(s, snap('road', 0, '.txt'), 'title screen');
    check(await b.run('return document.documentElement.lang;') === 'pl', 'a Polish browser: the page and the program in Polish');
    await b.screenshot(path.join(out, 'page-title.png'));
    // The browser's own keys that the program uses are kept from it: F5
    // does not reload the page.  Tab and Shift+Tab move the focus: from the
    // canvas to the P field and back.
    await b.run('window.obravikMark = 1;');
    await b.keys(['\uE035']);  // F5
    await sleep(300);
    const focused = () => b.run('return document.activeElement && document.activeElement.id;');
    check(await b.run('return window.obravikMark;') === 1, 'F5 stays with the program');
    await b.keys([Key.Tab]);
    const afterTab = await focused();
    await b.keys([Key.Shift, Key.Tab]);
    const afterShiftTab = await focused();
    check(afterTab === 'p' && afterShiftTab === 'screen', `Tab leaves the canvas for the P field (${afterTab}), Shift+Tab returns (${afterShiftTab})`);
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
          prn: p.test.lastPrintout ? btoa(String.fromCharCode(...p.test.lastPrintout.prn)) : '',
          png: p.test.lastPrintout ? p.test.lastPrintout.png.length : 0,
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
    const tones = await b.run('return [obravikPage.test.toneLog, obravikPage.audioRunning()];');
    const log = tones[0];
    const lengths = [];
    for (let i = 0; i + 1 < log.length; i++) if (log[i][0] > 0 && log[i + 1][0] === 0) lengths.push(log[i + 1][1] - log[i][1]);
    check(tones[1] && lengths.length > 0 && lengths.every((l) => Math.abs(l - 70) <= 1),
          `beeps through Web Audio last ${[...new Set(lengths)].join(', ')} ms`);
    const latencies = await b.run('return obravikPage.test.keyLatency;');
    figures.keyToFrameMs = latencies.length ? Math.round(latencies.sort((x, y) => x - y)[latencies.length >> 1] * 10) / 10 : null;
    // "Koniec": the end line and the button that starts again.
    await b.keys(['K']);
    for (let i = 0; (await state()).running && i < 200; i++) await sleep(20);
    const ended = await b.run("return [document.getElementById('ended').hidden, document.getElementById('ended-text').textContent, document.getElementById('frame').classList.contains('ended')];");
    check(!ended[0] && ended[2] && /zakończył|has ended/.test(ended[1]), `the end dims the canvas under a line and a button: "${ended[1]}"`);
    await b.screenshot(path.join(out, 'page-ended.png'));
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
    let field = await b.find('#p');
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
      timings.push(await b.run('const l = obravikPage.test.liveLatency; return l[l.length - 1];'));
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

    // ---------------------------------------------------------------- links
    async function open(hash, what) {
      await b.go('about:blank');
      await b.go(url + hash);
      try { return await idle(0); } catch (e) { check(false, `${what}: the program waits for a key`); throw e; }
    }
    const page = () => b.run(`const $ = (i) => document.getElementById(i);
      return { link: $('link-message').textContent, p: $('p-message').textContent, running: obravikPage.running,
               lang: document.documentElement.lang, href: $('link').getAttribute('href') };`);
    // A malformed encoding, on opening and on a change of the link: a line
    // that says so, and the program as without the link, the P control alive.
    for (const hash of ['#p=%', '#%', '#keys=%', '#p=%zz', '#p=%E0%A4%A', '#p=%C0%80']) {
      s = await open(hash, hash);
      const m = await page();
      compareText(s, snap('road', 0, '.txt'), `${hash}: the title screen`);
      check(m.running && /Zły link|Bad link/.test(m.link), `${hash}: "${m.link}"`);
    }
    // Only the malformed part is left out.
    s = await open('#lang=pl&mono=%&p=0.1', 'a link with one malformed part');
    await compareCanvas(path.join(nat || '', 'plot-0.1.png'), '#lang=pl&mono=%&p=0.1: the result screen of 0.1 in colour', BOUNDARY_PIXELS);
    check(/Zły link: niepoprawne kodowanie „%” w „mono=%”/.test((await page()).link), 'the malformed part is named');
    await b.run("location.hash = '#p=%E0%A4%A';");
    await sleep(200);
    s = await state();
    let m = await page();
    check(s.running && s.waiting && /Zły link|Bad link/.test(m.link), `a change of the link to a malformed one: "${m.link}"`);
    await b.run("const f = document.getElementById('p'); f.value = '0.1'; f.dispatchEvent(new Event('input'));");
    s = await idle(s.waits);
    await compareCanvas(path.join(nat || '', 'plot-0.1.png'), 'after it the P control shows the result screen of 0.1', BOUNDARY_PIXELS);
    // A key script longer than the browser's 8191 bytes is taken whole (up
    // to 1 MiB, as --keys-file); a longer one is refused with a line.
    s = await open('#keys=' + encodeURIComponent('# ' + 'x'.repeat(20000) + '\nEnter S'), 'a long #keys');
    for (let i = 0; i < 100 && s.waits < 3; i++) { await sleep(20); s = await state(); }
    compareText(s, snap('keys', 2, '.txt'), 'a #keys of 20 kB types its keys at its end: the form');
    s = await open('#keys=%23' + 'x'.repeat(1100000), 'a too long #keys');
    m = await page();
    compareText(s, snap('road', 0, '.txt'), 'a #keys over 1 MiB types nothing');
    check(/1048576/.test(m.link), `a #keys over 1 MiB is named: "${m.link}"`);
    // "+" is itself in a link; the browser encodes the blanks and quotes.
    s = await open('#keys=Enter S Ctrl+Bksp "0.1" Enter', '#keys with Ctrl+Bksp');
    for (let i = 0; i < 200 && (s.text !== '' || s.waits < 4); i++) { await sleep(20); s = await state(); }
    await compareCanvas(path.join(nat || '', 'plot-0.1.png'), '#keys=Enter S Ctrl+Bksp "0.1" Enter as typed: the result screen of 0.1', BOUNDARY_PIXELS);
    // A bad P in a link is said beside the link, in the page's language;
    // the program on the canvas speaks it too.
    s = await open('#lang=en&p=abc', 'a bad #p');
    m = await page();
    check(m.lang === 'en' && /Bad link: bad value of #p "abc" \(not a number\)/.test(m.link), `#lang=en&p=abc: "${m.link}"`);
    compareText(s, snap('en', 0, '.txt'), '#lang=en&p=abc: the English title screen');
    s = await open('#p=abc&keys=Enter%20Nokey', 'a bad #p and #keys');
    m = await page();
    check(/^Zły link: /.test(m.link) && /zła wartość #p „abc” \(to nie jest liczba\)/.test(m.link) &&
          /#keys: nieznany klawisz "Nokey" w skrypcie klawiszy/.test(m.link), `in Polish: "${m.link}"`);
    await b.click(await b.find('#lang a[data-lang="en"]'));
    m = await page();
    check(/^Bad link: /.test(m.link) && /bad value of #p "abc" \(not a number\)/.test(m.link) &&
          /#keys: unknown key "Nokey" in key script/.test(m.link), `said again in English: "${m.link}"`);
    s = await open('#p=', 'an empty #p');
    check(/^Zły link: zła wartość #p „” \(pusta wartość/.test((await page()).link), `an empty #p: "${(await page()).link}"`);
    await b.go('about:blank');
    await b.go(url + '#lang=en&p=abc');
    s = await idle(0);
    // Every link is read on a change too: the look and the keys start the
    // program again, a P shows its result screen, the language changes.
    await b.run("location.hash = '#mono&p=-0.1';");
    for (let i = 0; i < 200 && !(await state()).waiting; i++) await sleep(20);
    s = await idle(0);
    await compareCanvas(path.join(nat || '', 'plot-en-mono--0.1.png'), 'a change of the link to #mono&p=-0.1 (in English)', BOUNDARY_PIXELS);
    s = await state();
    await b.run("location.hash = '#lang=pl&keys=Enter S';");
    for (let i = 0; i < 200 && !/Podaj/.test((await state()).text); i++) await sleep(20);
    s = await state();
    m = await page();
    compareText(s, snap('keys', 2, '.txt'), 'a change of the link to #keys=Enter S: the form');
    check(m.lang === 'pl' && m.link === '', `#lang=pl: the page speaks Polish (${m.lang}), the good link says nothing`);

    // The switch changes the page's language and the link's #lang, and the
    // program's: the same result screen in the other language, its ranges
    // said in it beside.
    s = await open('#p=0.3', '#p=0.3');
    const sideTexts = "return [document.documentElement.lang, location.hash, document.querySelector('#about h2').textContent, " +
      "document.getElementById('ranges').textContent, obravikPage.running];";
    await b.click(await b.find('#lang a[data-lang="en"]'));
    s = await idle(s.waits);
    const en = await b.run(sideTexts);
    await compareCanvas(path.join(nat || '', 'plot-en-0.3.png'), 'the switch to English: the result screen of 0.3 in English', BOUNDARY_PIXELS);
    await b.click(await b.find('#lang a[data-lang="pl"]'));
    s = await idle(s.waits);
    const pl = await b.run(sideTexts);
    await compareCanvas(path.join(nat || '', 'plot-0.3.png'), 'and back: the result screen of 0.3 in Polish', BOUNDARY_PIXELS);
    check(en[0] === 'en' && /lang=en/.test(en[1]) && /p=0\.3/.test(en[1]) && en[2] === 'About' &&
          pl[0] === 'pl' && /lang=pl/.test(pl[1]) && /p=0\.3/.test(pl[1]) && pl[2] === 'O programie' && pl[4],
          `the language switch: ${en.slice(0, 3).join(' ')} / ${pl.slice(0, 3).join(' ')}`);
    if (nat) {
      check(en[3] === fs.readFileSync(path.join(nat, 'ranges-en-0.3.txt'), 'utf8') &&
            pl[3] === fs.readFileSync(path.join(nat, 'ranges-0.3.txt'), 'utf8'), 'the ranges beside it are those of --ranges 0.3 in each language');
    }

    // ---------------------------------------------------------------- the switch keeps the program's screen
    // Along a road through the menu, the help, the form, the result screen,
    // a printout and the end question the page switches its language: the
    // canvas shows the same screen in the other language, as the native
    // program shows it after the same keys; a printout made before is not
    // offered again.
    s = await open('#lang=pl', 'the switch road');
    figures.switchMs = [];
    const chordOf = { Enter: [Key.Enter], Down: [Key.Down], Up: [Key.Up], Left: [Key.Left], PgDn: ['\uE00F'], Esc: [Key.Escape],
                      'Ctrl+Bksp': [Key.Control, Key.Backspace] };
    for (let typed = 0, at = 0; typed <= SWITCH_ROAD.length; typed++) {
      for (; at < SWITCH_AT.length && SWITCH_AT[at][0] === typed; at++) {
        const lang = SWITCH_AT[at][1];
        const before = await b.run('return obravikPage.printouts;');
        await b.click(await b.find(`#lang a[data-lang="${lang}"]`));
        s = await idle(s.waits);
        const r = await b.run('const r = obravikPage.test.replays; return r[r.length - 1];');
        figures.switchMs.push(Math.round(r.ms * 10) / 10);
        const what = `the switch to ${lang} after ${SWITCH_ROAD.slice(0, typed).join(' ')}`;
        check(!r.diverged && (await page()).lang === lang && await b.run('return document.activeElement.id;') === 'screen',
              `${what}: the page in ${lang}, the canvas has the keys, ${r.reads} reads replayed in ${r.ms.toFixed(1)} ms`);
        if (s.text === '') await compareCanvas(snap('switch-' + lang, typed, '.png'), what, BOUNDARY_PIXELS);
        else compareText(s, snap('switch-' + lang, typed, '.txt'), what);
        if (typed === 13) {
          check(await b.run('return obravikPage.printouts;') === before && before === 1 && !(await b.run("return document.getElementById('printout').hidden;")),
                `${what}: the printout made before is offered once (${before})`);
        }
      }
      if (typed < SWITCH_ROAD.length) {
        await b.keys(chordOf[SWITCH_ROAD[typed]] || [SWITCH_ROAD[typed].toLowerCase()]);
        s = await idle(s.waits);
      }
    }
    await b.screenshot(path.join(out, 'page-switch-question-en.png'));
    await audit('en', 'after the switch road');
    await b.click(await b.find('#lang a[data-lang="pl"]'));
    s = await idle(s.waits);
    await audit('pl', 'switched back');
    // A switch while the program is busy (drawing the result screen) is
    // taken at its next wait: the result screen in the new language.
    s = await open('#keys=Enter S', 'a switch while busy');
    for (let i = 0; i < 100 && s.waits < 3; i++) { await sleep(20); s = await state(); }
    await b.keys([Key.Enter]);
    await b.run("document.querySelector('#lang a[data-lang=\"en\"]').click();");
    for (let i = 0; i < 200 && (await b.run('return obravikPage.test.replays.length;')) === 0; i++) await sleep(20);
    s = await idle(0);
    await compareCanvas(snap('en', 3, '.png'), 'a switch while the result screen is drawn: the English result screen of 0.6', BOUNDARY_PIXELS);
    await b.run("document.querySelector('#lang a[data-lang=\"pl\"]').click();");
    s = await idle(s.waits);
    await compareCanvas(snap('pad', 4, '.png'), 'and at its wait back to Polish: the Polish one', BOUNDARY_PIXELS);

    // ---------------------------------------------------------------- the P field and the canvas's keys
    s = await open('#p=0.3', '#p=0.3');
    field = await b.find('#p');
    await b.click(field);
    await b.clear(field);
    await b.type(field, '1..2');
    for (let i = 0; i < 100 && !(await page()).p; i++) await sleep(20);
    m = await page();
    check(/Zła wartość P „1\.\.2”: to nie jest liczba|Bad value of P "1\.\.2": not a number/.test(m.p), `a bad P is said beside the field: "${m.p}"`);
    await b.type(field, '\uE003\uE003\uE003\uE003');  // Backspace: the field changes, the line goes
    for (let i = 0; i < 100 && (await b.run('return obravikPage.request;')) !== null; i++) await sleep(20);
    await sleep(100);
    m = await page();
    check(m.p === '', `the line goes when the field changes, and the emptied field asks nothing: "${m.p}"`);
    await b.type(field, '0.1');
    await b.keys([Key.Enter]);  // Enter applies the field and gives the keys back to the canvas
    for (let i = 0; i < 200; i++) {
      const r = await b.run("return [obravikPage.request, document.getElementById('link').getAttribute('href')];");
      if (r[0] === null && r[1] === '#p=0.1') break;
      await sleep(20);
    }
    s = await idle(0);
    check(await b.run('return document.activeElement.id;') === 'screen', 'Enter in the P field gives the keys back to the canvas');
    await compareCanvas(path.join(nat || '', 'plot-0.1.png'), 'Enter in the P field: the result screen of 0.1', BOUNDARY_PIXELS);
    // D typed into the field (after using it) reaches the program: a printout.
    await b.click(field);
    s = await state();
    const before = s.printouts;
    await b.keys(['d']);
    for (let i = 0; i < 200 && (await state()).printouts === before; i++) await sleep(20);
    s = await idle(0);
    check(s.printouts === before + 1 && await b.run('return document.activeElement.id;') === 'screen',
          'D typed in the P field prints the result screen and the canvas has the keys');
    // N on a result screen from the control or a link opens the entry with
    // that P; Enter shows it again; Esc returns to the menu with the menu's backdrop.
    s = await open('#p=0.3', '#p=0.3');
    await b.keys(['n']);
    s = await idle(s.waits);
    compareText(s, snap('again', 8, '.txt'), 'N on the result screen of #p=0.3 opens the entry with 0.3');
    await b.keys([Key.Enter]);
    s = await idle(s.waits);
    await compareCanvas(snap('again', 9, '.png'), 'Enter in it: the result screen of 0.3 again', BOUNDARY_PIXELS);
    await b.keys([Key.Escape]);
    s = await idle(s.waits);
    compareText(s, snap('again', 10, '.txt'), 'Esc: the main menu on its backdrop, as after a result screen natively');
    s = await open('#p=0.3', '#p=0.3');
    await b.keys([Key.Escape]);
    s = await idle(s.waits);
    compareText(s, snap('again', 10, '.txt'), 'Esc on the result screen of #p=0.3: the main menu on its backdrop');
    await b.screenshot(path.join(out, 'page-menu-after-link.png'));
    // Esc in the P field returns to the canvas.
    field = await b.find('#p');
    await b.click(field);
    await b.keys([Key.Escape]);
    check(await b.run('return document.activeElement.id;') === 'screen', 'Esc in the P field returns to the canvas');

    // ---------------------------------------------------------------- the on-screen keys
    // On a touch screen (here #touch) the program can be driven by the
    // page's own keys alone: the menu, the help, the entry, a result screen.
    s = await open('#touch', '#touch');
    check(await b.run("return !document.getElementById('pad').hidden;"), 'the on-screen keys are shown');
    const pad = async (key) => { const st = await state(); await b.click(await b.find(`#pad [data-key="${key}"]`)); return idle(st.waits); };
    s = await pad('Enter');
    compareText(s, snap('help', 1, '.txt'), 'on-screen Enter: the main menu');
    s = await pad('F1');
    compareText(s, snap('help', 2, '.txt'), 'on-screen F1: the help');
    s = await pad('PageDown');
    compareText(s, snap('help', 3, '.txt'), 'on-screen PgDn: its next page');
    s = await pad('Escape');
    compareText(s, snap('pad', 1, '.txt'), 'on-screen Esc: back in the menu');
    s = await pad('ArrowDown');
    compareText(s, snap('pad', 2, '.txt'), 'on-screen Down: the second item');
    s = await pad('Enter');
    compareText(s, snap('pad', 3, '.txt'), 'on-screen Enter: the entry of P');
    await b.screenshot(path.join(out, 'page-touch-form.png'));
    s = await pad('Enter');
    await compareCanvas(snap('pad', 4, '.png'), 'on-screen Enter: the result screen of 0.6', BOUNDARY_PIXELS);
    s = await pad('Escape');
    s = await pad('Backspace');  // Ctrl+Backspace outside a field does nothing in the menu
    check(s.running, 'on-screen Ctrl+Backspace reaches the program');

    // ---------------------------------------------------------------- what the page is made of
    const parts = await b.run(`return Promise.all([fetch('favicon.svg').then((r) => r.status),
      document.querySelector('link[rel=icon]') !== null, document.querySelectorAll('noscript').length]);`);
    check(parts[0] === 200 && parts[1] && parts[2] > 0, `a favicon (${parts[0]}) and a noscript line`);
    // While the WebAssembly is on its way the canvas says that it loads.
    await b.go('about:blank');
    await b.go(url + '&slow');
    const loading = await b.run("const l = document.getElementById('loading'); return [l.hidden, l.textContent, obravikPage.frames];");
    check(!loading[0] && /Wczytywanie|Loading/.test(loading[1]) && loading[2] === 0, `a loading state before the first frame: "${loading[1]}"`);
    await b.screenshot(path.join(out, 'page-loading.png'));
    s = await idle(0);
    check(await b.run("return document.getElementById('loading').hidden;"), 'the loading state goes with the first frame');

    // ---------------------------------------------------------------- an English browser
    // The page and the program speak English without a #lang; #lang=pl
    // makes both Polish.
    await b.quit();
    b = await startBrowser({ lang: 'en-US', width: 1280, height: 900 });
    await b.go(url + '&slow');
    const loadingEn = await b.run("return document.getElementById('loading').textContent;");
    check(loadingEn === 'Loading the program…', `an English browser: "${loadingEn}" while the program loads`);
    s = await idle(0);
    compareText(s, snap('en', 0, '.txt'), 'an English browser: the English title screen');
    check(await b.run('return [document.documentElement.lang, document.title].join(" ");') ===
          'en OBRAVIK — absolute stability regions of Runge–Kutta methods', 'an English browser: an English page');
    await b.screenshot(path.join(out, 'page-en-title.png'));
    await b.keys([Key.Enter]);
    s = await idle(s.waits);
    compareText(s, snap('en', 1, '.txt'), 'the English main menu');
    await audit('en', 'an English browser');
    await b.screenshot(path.join(out, 'page-en-menu.png'));
    // Q, the English menu's hot letter of "Quit", ends the program.
    await b.keys(['q']);
    for (let i = 0; (await state()).running && i < 200; i++) await sleep(20);
    const endedEn = await b.run("return document.getElementById('ended-text').textContent;");
    check(endedEn === 'OBRAVIK has ended.', `Q in the English menu ends the program: "${endedEn}"`);
    // The switch while the program has ended: the line in the new language,
    // and the program started again speaks it.
    await b.click(await b.find('#lang a[data-lang="pl"]'));
    const endedPl = await b.run("return document.getElementById('ended-text').textContent;");
    s = await state();
    await b.click(await b.find('#restart'));
    s = await idle(s.waits);
    check(endedPl === 'Program OBRAVIK zakończył pracę.', `the switch after the end: "${endedPl}"`);
    compareText(s, snap('road', 0, '.txt'), 'started again after the switch: the Polish title screen');
    s = await open('#lang=pl', '#lang=pl in an English browser');
    compareText(s, snap('road', 0, '.txt'), '#lang=pl in an English browser: the Polish title screen');
    await audit('pl', '#lang=pl in an English browser');
    // A phone's screen in both languages.
    await b.quit();
    b = await startBrowser({ lang: 'en-US', width: 390, height: 844, mobile: true });
    s = await open('#p=0.3', 'a phone');
    await compareCanvas(path.join(nat || '', 'plot-en-0.3.png'), 'a phone in English: the result screen of 0.3', BOUNDARY_PIXELS);
    await b.screenshot(path.join(out, 'page-phone-en.png'));
    await b.run("document.querySelector('#lang a[data-lang=\"pl\"]').click();");
    s = await idle(s.waits);
    await compareCanvas(path.join(nat || '', 'plot-0.3.png'), 'a phone switched to Polish', BOUNDARY_PIXELS);
    await audit('pl', 'a phone switched to Polish');
    await b.screenshot(path.join(out, 'page-phone-pl.png'));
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
