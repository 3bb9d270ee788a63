// The page around the program: the canvas, the key queue, the on-screen
// keys, the P control, the ranges text, the printout downloads, the beeps,
// the links and the page's language.  The program (obravik.js, emscripten's
// output) calls the global obravikPage; other parts of the page use the
// exports.
import { texts, text, pickLanguage, languages } from './texts.js';

const $ = (id) => document.getElementById(id);

// The program's WebAssembly compiles while the rest of the page starts (the
// page's head began it, where the browser compiles as it fetches).
const wasmModule = window.obravikWasm ||
  fetch('obravik.wasm').then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));

// ------------------------------------------------------------------ links
// A link is #name=value&name&...  Values are percent-encoded; "+" is itself
// (a key script's Ctrl+Bksp).  A part whose encoding is malformed, or whose
// value is longer than a key script may be (1 MiB, as --keys-file), is left
// out and named in problems.
export const LINK_VALUE_MAX = 1 << 20;
const utf8Length = (s) => new TextEncoder().encode(s).length;

export function parseLink(hash) {
  const options = new Map();
  const problems = [];
  const h = String(hash || '').replace(/^#/, '');
  for (const part of h ? h.split('&') : []) {
    if (!part) continue;
    const eq = part.indexOf('=');
    let name, value;
    try {
      name = decodeURIComponent(eq < 0 ? part : part.slice(0, eq));
      value = eq < 0 ? '' : decodeURIComponent(part.slice(eq + 1));
    } catch (e) {
      const shown = part.length > 40 ? part.slice(0, 40) + '…' : part;
      problems.push({ name: 'link.reason.encoding', fill: { part: shown } });
      continue;
    }
    // (A text of n UTF-16 units is at most 3n bytes of UTF-8: only a long one is encoded.)
    if (value.length * 3 > LINK_VALUE_MAX && utf8Length(value) > LINK_VALUE_MAX) {
      problems.push({ name: 'link.reason.long', fill: { name, max: LINK_VALUE_MAX } });
      continue;
    }
    options.set(name, value);
  }
  return { options, problems };
}

let link = parseLink(location.hash);

// ------------------------------------------------------------------ language
let lang = pickLanguage(link.options.get('lang'), navigator.languages || [navigator.language]);
const languageListeners = [];
export const language = () => lang;
export const t = (name, fill) => text(lang, name, fill);
// f(lang) after every change of the page's language.
export function onLanguage(f) { languageListeners.push(f); }

function applyLanguage() {
  document.documentElement.lang = lang;
  document.title = t('page.title');
  for (const el of document.querySelectorAll('[data-t]')) el.textContent = t(el.dataset.t);
  const attributes = [['title', 'data-t-title', 'tTitle'], ['aria-label', 'data-t-aria-label', 'tAriaLabel'],
    ['alt', 'data-t-alt', 'tAlt']];
  for (const [attr, sel, key] of attributes) {
    for (const el of document.querySelectorAll(`[${sel}]`)) el.setAttribute(attr, t(el.dataset[key]));
  }
  // A key whose letter is the language's (the yes of the end question).
  for (const el of document.querySelectorAll('[data-t-key]')) {
    el.textContent = t(el.dataset.tKey);
    el.dataset.key = el.textContent.toLowerCase();
  }
  for (const a of document.querySelectorAll('#lang a')) {
    if (a.dataset.lang === lang) a.setAttribute('aria-current', 'true');
    else a.removeAttribute('aria-current');
  }
  renderMessages();
  renderEnded();
  updateLink();
  languageListeners.forEach((f) => f(lang));
  wakeUp();  // a waiting program takes the new language at once
}

// ------------------------------------------------------------------ the page's state
const canvas = $('screen');
const ctx2d = canvas.getContext('2d', { alpha: false });
const pField = $('p'), slider = $('p-slider'), linkEl = $('link');
let wake = null;         // resolves the program's current wait
let restart = null;      // resolves the wait at the program's end
let audio = null;
let osc = null;
let toneAt = 0;          // where the next change of the loudspeaker goes on the audio clock
let pngUrl = null, prnUrl = null;
let endedStatus = null;  // the exit status while the program has ended
let shownP = null;       // the P of the result screen on the canvas
let askedText = null;    // the last P text asked for from the control
let askedFrom = 'link';  // where the P being judged came from: 'field' or 'link'
const messages = { p: null, link: [] };  // {name, fill}, said in the page's language
let mods = null;         // the modifier bits, from the program

// Measurements for the page's tests, only with ?test in the address, and
// bounded.
const LOG_MAX = 1000;
const logPush = (list, v) => { list.push(v); if (list.length > LOG_MAX) list.shift(); };
const test = /(^|[?&])test(=|&|$)/.test(location.search.slice(1)) ? {
  toneLog: [],           // [hz, start in ms on the audio clock] of every change
  keyLatency: [],        // ms from a key to the frame that shows its effect
  liveLatency: [],       // ms from a change of the P control to its frame
  screenText: '',        // the text screen at the last wait (empty on the graphics screen)
  replays: [],           // {reads, ms, diverged} of each return to a screen in a new language
  lastPrintout: null,
  keyAt: 0, askedAt: 0,
} : null;

const page = {
  keys: [],              // keydown events for the program: {key, code, mods}
  request: null,         // {kind: 'p', text} or {kind: 'restart'}, not yet taken
  frames: 0,             // pictures put on the canvas
  firstFrame: 0,         // performance.now() of the first one
  waits: 0,              // waits for a key begun
  waitingNow: false,     // the program waits for a key
  running: false,
  printouts: 0,
  test,
};
window.obravikPage = page;
// The one table of the page's texts, for the page's other parts (the explorer adds its own to it).
window.obravikTexts = texts;
page.option = (name) => (link.options.has(name) ? link.options.get(name) : null);
// The program speaks the page's language: it reads it at its start and at
// every wait for a key, and when it has changed it comes back to the same
// screen in it (replayed tells how long that took).
page.language = () => lang;
page.replayed = (r) => { if (test) logPush(test.replays, r); };
page.setModifierBits = (bits) => { mods = bits; };

function wakeUp() {
  if (wake) {
    const w = wake;
    wake = null;
    w();
  }
}

// Waits ms (0: only lets the browser run), or until a key or a request arrives.
const channel = new MessageChannel();
let yielded = [];
channel.port1.onmessage = () => { const y = yielded; yielded = []; y.forEach((r) => r()); };
page.wait = (ms) => new Promise((resolve) => {
  if (ms <= 0) {
    yielded.push(resolve);
    channel.port2.postMessage(0);
    return;
  }
  if (page.keys.length || page.request !== null) { resolve(); return; }
  const timer = setTimeout(() => { wake = null; resolve(); }, ms);
  wake = () => { clearTimeout(timer); resolve(); };
});
page.waiting = (screenText) => {
  page.waits++;
  page.waitingNow = true;
  if (test) test.screenText = screenText;
};
page.busy = () => { page.waitingNow = false; };

// ------------------------------------------------------------------ the picture
// The program's picture (640×350 or 640×400 and so on) is put on the canvas
// enlarged by the whole multiple nearest to the canvas's box in device
// pixels (each axis on its own); the browser scales the rest, less than half
// a multiple, smoothly, so the ▒ pattern stays even (no stripes of doubled
// lines) at any size.  At a whole multiple nothing is smoothed.
const picture = document.createElement('canvas');
let pictureCtx = null;  // made when the picture is first enlarged
let image = null;
let scale = [1, 1];
let box = [0, 0];  // the canvas's box in device pixels, from the last change of its size

// Puts the picture on the canvas, the canvas sized to it by the box.
function paint() {
  if (!image) return;
  const [dw, dh] = box;
  const kx = Math.max(1, Math.round(dw / image.width)), ky = Math.max(1, Math.round(dh / image.height));
  if (canvas.width !== image.width * kx || canvas.height !== image.height * ky) {
    canvas.width = image.width * kx;
    canvas.height = image.height * ky;
  }
  scale = [kx, ky];
  const exact = dw === canvas.width && dh === canvas.height;
  canvas.style.imageRendering = exact ? 'pixelated' : 'auto';
  if (kx === 1 && ky === 1) {
    ctx2d.putImageData(image, 0, 0);
    return;
  }
  if (!pictureCtx) pictureCtx = picture.getContext('2d', { alpha: false });
  pictureCtx.putImageData(image, 0, 0);
  ctx2d.imageSmoothingEnabled = false;
  ctx2d.drawImage(picture, 0, 0, canvas.width, canvas.height);
}
// The box in device pixels: the CSS box at the screen's density (watched
// in device pixels, so that a change of the zoom or the density counts too).
function measureBox() {
  const r = canvas.getBoundingClientRect();
  const dpr = window.devicePixelRatio || 1;
  box = [Math.round(r.width * dpr), Math.round(r.height * dpr)];
}
// (The first box comes from the watch's first call, after the page's first
// layout: nothing is laid out before its time to measure it.)
const boxWatch = new ResizeObserver(() => { measureBox(); paint(); });
try {
  boxWatch.observe(canvas, { box: 'device-pixel-content-box' });
} catch (e) {
  boxWatch.observe(canvas);
}

// The program's picture: its pixels as the canvas's bytes (R, G, B, 255), w × h.
page.present = (rgba, w, h) => {
  if (picture.width !== w || picture.height !== h || !image) {
    picture.width = w;
    picture.height = h;
    image = new ImageData(w, h);
  }
  image.data.set(rgba);
  paint();
  page.frames++;
  const now = performance.now();
  if (!page.firstFrame) {
    page.firstFrame = now;
    $('loading').hidden = true;
    requestAnimationFrame(() => setTimeout(afterFirstPaint, 0));
  }
  if (test) {
    if (test.keyAt) { logPush(test.keyLatency, now - test.keyAt); test.keyAt = 0; }
    if (test.askedAt) { logPush(test.liveLatency, now - test.askedAt); test.askedAt = 0; }
  }
};
// The program's picture as the canvas shows it, one pixel of each enlarged
// block: {width, height, rgb} (for the tests).
page.shownPicture = () => {
  const [kx, ky] = scale;
  const d = ctx2d.getImageData(0, 0, canvas.width, canvas.height).data;
  const w = canvas.width / kx, h = canvas.height / ky;
  const rgb = new Uint8Array(w * h * 3);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const s = ((y * ky) * canvas.width + x * kx) * 4, o = (y * w + x) * 3;
      rgb[o] = d[s]; rgb[o + 1] = d[s + 1]; rgb[o + 2] = d[s + 2];
    }
  }
  return { width: w, height: h, scale: [kx, ky], rgb };
};

// ------------------------------------------------------------------ sound
// Square waves of the exact frequency; each change is placed on the audio
// clock after the lengths the program waited, so every tone lasts exactly
// as long as the program says.  Browsers allow sound only after a gesture.
function startAudio() {
  if (audio) { if (audio.state === 'suspended') audio.resume(); return; }
  const AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return;
  audio = new AC();
}
page.tone = (hz) => {
  const now = audio ? audio.currentTime : 0;
  if (now - toneAt > 0.25) toneAt = now;
  if (test) logPush(test.toneLog, [hz, Math.round(toneAt * 1000)]);
  if (!audio || audio.state !== 'running') { osc = null; return; }
  if (osc) { osc.stop(toneAt); osc = null; }
  if (hz > 0) {
    osc = audio.createOscillator();
    const gain = audio.createGain();
    gain.gain.value = 0.08;
    osc.type = 'square';
    osc.frequency.value = hz;
    osc.connect(gain).connect(audio.destination);
    osc.start(toneAt);
  }
};
page.audioRunning = () => !!audio && audio.state === 'running';
// The lengths follow one another from the last change, however late the
// page runs; only after a long time without any (a wait for a key) does
// the next length start from now.
page.toneElapse = (ms) => {
  const now = audio ? audio.currentTime : 0;
  if (now - toneAt > 0.25) toneAt = now;
  toneAt += ms / 1000;
};

// ------------------------------------------------------------------ keys
// Keys go to the program while the canvas (or nothing) has the focus.  Tab
// and Shift+Tab move the focus as everywhere; the browser keeps its own few
// keys (F11, F12, Ctrl+Shift chords, the system key).  In the P field Enter
// applies the field and Esc leaves it, both for the canvas; a letter that no
// P has (D, N, ...) goes to the program, as it does from the slider, the
// links and the buttons.
const CONTROLS = 'input, button, a, textarea, select, [contenteditable]';
function modBits(e) {
  if (!mods) return 0;
  const altGr = e.getModifierState('AltGraph');
  return (e.ctrlKey ? mods.ctrl : 0) | (e.altKey && !altGr ? mods.leftAlt : 0) |
    (e.altKey || altGr ? mods.anyAlt : 0) | (e.shiftKey ? mods.shift : 0) |
    (e.getModifierState('NumLock') ? mods.numLock : 0);
}
function browserKeeps(e) {
  if (e.key === 'F11' || e.key === 'F12' || e.metaKey) return true;
  if (e.ctrlKey && e.shiftKey) return true;
  if (e.altKey && (e.key === 'Enter' || e.key === 'Tab' || e.key === 'F4')) return true;
  return false;
}
function toProgram(key, code, bits) {
  if (!page.running) return;
  page.keys.push({ key, code, mods: bits });
  if (test) test.keyAt = performance.now();
  wakeUp();
}
const plainLetter = (e) => e.key.length === 1 && /[A-Za-z]/.test(e.key) && !e.ctrlKey && !e.altKey && !e.metaKey;

document.addEventListener('keydown', (e) => {
  startAudio();
  const control = e.target instanceof Element ? e.target.closest(CONTROLS) : null;
  if (control) {
    if (control === pField && e.key === 'Enter') {
      e.preventDefault();
      if (pField.value !== askedText) ask(pField.value, 'field');
      canvas.focus();
    } else if (e.key === 'Escape' && (control === pField || control === slider)) {
      e.preventDefault();
      canvas.focus();
    } else if (plainLetter(e) && !(control === pField && /^[eE]$/.test(e.key)) &&
               (control.tagName !== 'INPUT' || control === pField || control === slider)) {
      e.preventDefault();
      canvas.focus();
      toProgram(e.key, e.code, modBits(e));
    }
    return;
  }
  if (e.key === 'Tab' || browserKeeps(e)) return;
  e.preventDefault();
  toProgram(e.key, e.code, modBits(e));
});
document.addEventListener('pointerdown', startAudio);
canvas.addEventListener('pointerdown', () => canvas.focus());

// The on-screen keys: on touch screens (and with #touch), the keys the
// program's menu, help and form need.
const pad = $('pad');
const touch = window.matchMedia('(any-pointer: coarse)');
function showPad() {
  pad.hidden = !(touch.matches || link.options.has('touch'));
  document.body.classList.toggle('with-pad', !pad.hidden);
}
touch.addEventListener('change', showPad);
for (const b of pad.querySelectorAll('button')) {
  // The canvas keeps the focus (and a phone its keyboard closed).
  b.addEventListener('pointerdown', (e) => e.preventDefault());
  b.addEventListener('click', () => {
    startAudio();
    const key = b.dataset.key;
    const code = key.length === 1 ? 'Key' + key.toUpperCase() : key;
    toProgram(key, code, b.dataset.ctrl && mods ? mods.ctrl : 0);
  });
}

// ------------------------------------------------------------------ messages
// One line beside the field a message concerns, in the page's language,
// cleared when the field changes.
function renderMessages() {
  const p = messages.p;
  $('p-message').textContent = p ? t(p.name, p.fill) : '';
  const l = messages.link;
  $('link-message').textContent = l.length ?
    t('link.bad', { reason: l.map((m) => t(m.name, m.fill)).join('; ') }) : '';
}
// A message is kept as the parts of its text (a text's name, or the
// program's message in every language: {pl, en}), said again in a new
// language.  A fault of a kind the page has no words for is the program's
// message whole.
const P_REASONS = ['magnitude', 'exponent', 'nan', 'width', 'empty'];
page.message = {};  // the program's message being handed over, in every language
page.badP = (pText, reason, whole) => {
  const known = P_REASONS.includes(reason);
  const m = known ? { name: askedFrom === 'field' ? 'p.bad' : 'link.reason.p',
    fill: { text: pText, reason: { name: 'p.reason.' + reason } } } :
    { name: askedFrom === 'field' ? 'p.bad.whole' : 'link.reason.p.whole', fill: { message: whole } };
  if (askedFrom === 'field') messages.p = m;
  else messages.link.push(m);
  renderMessages();
};
page.badKeys = (whole) => {
  messages.link.push({ name: 'link.reason.keys', fill: { detail: whole } });
  renderMessages();
};

// ------------------------------------------------------------------ P control
function ask(pText, from) {
  askedFrom = from;
  if (from === 'field') askedText = pText;
  page.request = { kind: 'p', text: pText };
  if (test) test.askedAt = performance.now();
  wakeUp();
  if (restart) { const r = restart; restart = null; r(0); }
}
function askRestart() {
  askedFrom = 'link';
  page.request = { kind: 'restart' };
  wakeUp();
  if (restart) { const r = restart; restart = null; r(0); }
}
// A field emptied to type a new P asks for nothing yet.
pField.addEventListener('input', () => {
  messages.p = null;
  renderMessages();
  if (pField.value.trim() === '') return;
  const v = Number(pField.value.replace(',', '.'));
  if (Number.isFinite(v)) slider.value = String(v);
  ask(pField.value, 'field');
});
slider.addEventListener('input', () => {
  messages.p = null;
  renderMessages();
  pField.value = slider.value;
  ask(slider.value, 'field');
});

// A new link: the language at once; a new look or key script starts the
// program again with the link; a new P shows its result screen.
window.addEventListener('hashchange', () => {
  const before = link.options;
  link = parseLink(location.hash);
  messages.link = link.problems.slice();
  const o = link.options;
  if (o.has('lang') && languages.includes(o.get('lang'))) lang = o.get('lang');
  applyLanguage();
  showPad();
  const changed = (name) => before.has(name) !== o.has(name) || before.get(name) !== o.get(name);
  if (changed('mono') || changed('keys')) askRestart();
  else if (o.has('p') && changed('p')) ask(o.get('p'), 'link');
});

// The language switch changes the page's language and the link's #lang;
// the program on the canvas follows at its wait for a key, on the same
// screen.  A click gives the keys back to the canvas (a switch chosen from
// the keyboard keeps the focus).
function linkHash(options) {
  const part = ([n, v]) => encodeURIComponent(n) + (v === '' && n !== 'p' ? '' : '=' + encodeURIComponent(v));
  return [...options].map(part).join('&');
}
for (const a of document.querySelectorAll('#lang a')) {
  a.addEventListener('click', (e) => {
    e.preventDefault();
    lang = a.dataset.lang;
    // The address as it is now (the explorer writes its state into it too).
    const options = parseLink(location.hash).options;
    options.set('lang', lang);
    history.replaceState(null, '', '#' + linkHash(options));
    link.options.set('lang', lang);
    applyLanguage();
    if (e.detail > 0) canvas.focus();
  });
}

function updateLink() {
  const p = shownP !== null ? shownP : pField.value;  // before the first result: the control's P
  const keep = ['mono', 'lang'].filter((n) => link.options.has(n))
    .map((n) => (n === 'lang' ? '&lang=' + lang : '&' + n));
  linkEl.href = '#p=' + encodeURIComponent(p) + keep.join('');
  linkEl.textContent = t('link.text', { p });
}
page.showResult = (p, ranges) => {
  $('ranges').textContent = ranges;
  if (document.activeElement !== pField) pField.value = p;
  const v = Number(p);
  if (Number.isFinite(v) && document.activeElement !== slider) slider.value = String(v);
  shownP = p;
  updateLink();
  if (askedFrom === 'field') messages.p = null;
  renderMessages();
};

// ------------------------------------------------------------------ printouts
page.printout = (prn, png) => {
  if (pngUrl) URL.revokeObjectURL(pngUrl);
  if (prnUrl) URL.revokeObjectURL(prnUrl);
  page.printouts++;
  const n = String(page.printouts).padStart(3, '0');
  pngUrl = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
  prnUrl = URL.createObjectURL(new Blob([prn], { type: 'application/octet-stream' }));
  const a = $('download-png'), b = $('download-prn');
  a.href = pngUrl; a.download = 'obravik-print-' + n + '.png';
  b.href = prnUrl; b.download = 'obravik-print-' + n + '.prn';
  $('page-picture').src = pngUrl;
  $('printout').hidden = false;
  if (test) test.lastPrintout = { prn, png };
};

// ------------------------------------------------------------------ start and end
// After the program's end the canvas is dimmed under the line that says so
// and the button that starts it again.
function renderEnded() {
  if (endedStatus === null) return;
  $('ended-text').textContent = endedStatus ? t('ended.code', { code: endedStatus }) : t('ended.text');
}
// (Every change of P starts the program again: the page is touched only
// when it showed the end.)
page.started = () => {
  page.running = true;
  if (endedStatus === null) return;
  endedStatus = null;
  $('ended').hidden = true;
  $('frame').classList.remove('ended');
};
page.ended = (status) => {
  page.running = false;
  page.waitingNow = false;
  page.keys.length = 0;
  endedStatus = status;
  renderEnded();
  $('ended').hidden = false;
  $('frame').classList.add('ended');
  if (document.activeElement === canvas) $('restart').focus();
};
page.waitRestart = () => new Promise((resolve) => {
  if (page.request !== null) { resolve(0); return; }
  restart = resolve;
});
$('restart').addEventListener('click', () => {
  if (restart) { const r = restart; restart = null; r(1); }
  canvas.focus();
});

// After the first frame's paint the canvas takes the keys' focus (unless a
// control of the page has it already) and the explorer comes: neither lays
// out the page before that frame.
function afterFirstPaint() {
  const a = document.activeElement;
  if (!a || a === document.body || a === document.documentElement) canvas.focus();
  loadExplorer();
}

// ------------------------------------------------------------------ the explorer
// The explorer's style and module come after the program's first frame has
// been painted (or 3 s after the page's start without one): nothing of the
// explorer is fetched, evaluated or laid out before.
let explorerAsked = false;
function loadExplorer() {
  if (explorerAsked) return;
  explorerAsked = true;
  clearTimeout(explorerAnyway);
  const style = document.createElement('link');
  style.rel = 'stylesheet';
  style.href = 'explorer.css';
  const go = () => import('./explorer.js').catch((e) => console.warn('explorer.js: ' + e));
  style.onload = go;
  style.onerror = go;
  document.head.appendChild(style);
}
const explorerAnyway = setTimeout(loadExplorer, 3000);

// ------------------------------------------------------------------ the program
// The program's JavaScript is loaded once the page is ready for it (its
// WebAssembly has been fetching since the page's head was read).
let started;
export const ready = new Promise((resolve) => { started = resolve; });
function failed(reason) {
  const el = $('loading');
  el.hidden = false;
  el.textContent = t('page.failed', { reason });
}
window.Module = {
  print: (line) => console.log(line),
  printErr: (line) => console.warn(line),
  onAbort: (what) => failed(String(what)),
  instantiateWasm: (imports, receive) => {
    wasmModule.then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)))
      .catch((e) => failed(String(e)));
    return {};
  },
  onRuntimeInitialized: () => {
    started(window.Module);
    window.Module.callMain([]);
  },
};

// The link's P is in the control while the program starts with it.
if (link.options.has('p')) {
  pField.value = link.options.get('p');
  const v = Number(pField.value);
  if (pField.value.trim() !== '' && Number.isFinite(v)) slider.value = String(v);
}
messages.link = link.problems.slice();
applyLanguage();
showPad();
const script = document.createElement('script');
script.src = 'obravik.js';
script.onerror = () => failed('obravik.js');
document.body.appendChild(script);

export default page;
