// The page around the program: the canvas, the key queue, the P control,
// the ranges text, the printout downloads, the beeps and the links.
'use strict';

const obravikPage = (() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const ctx2d = canvas.getContext('2d', { alpha: false });
  let image = null;
  let wake = null;         // resolves the program's current wait
  let restart = null;      // resolves the wait at the program's end
  let audio = null;
  let osc = null;
  let toneAt = 0;          // where the next change of the loudspeaker goes on the audio clock
  let pngUrl = null, prnUrl = null;

  const page = {
    keys: [],              // keydown events for the program: {key, code, mods}
    request: null,         // a P text from the control, not yet taken
    frames: 0,             // pictures put on the canvas
    lastFrame: 0,          // performance.now() of the last one
    firstFrame: 0,
    waits: 0,              // waits for a key begun
    waitingNow: false,     // the program waits for a key
    screenText: '',        // the text screen at the last wait (empty on the graphics screen)
    running: false,
    toneLog: [],           // [hz, start in ms on the audio clock] of every change
    printouts: 0,
    keyAt: 0, askedAt: 0,  // when the last key or P request arrived (for the page's measurements)
    keyLatency: [],        // ms from a key to the frame that shows its effect
    liveLatency: [],       // ms from a change of the P control to its frame
  };

  function hashOptions() {
    const out = new Map();
    const h = location.hash.replace(/^#/, '');
    if (!h) return out;
    for (const part of h.split('&')) {
      if (!part) continue;
      const eq = part.indexOf('=');
      const name = decodeURIComponent(eq < 0 ? part : part.slice(0, eq));
      const value = eq < 0 ? '' : decodeURIComponent(part.slice(eq + 1).replace(/\+/g, '%20'));
      out.set(name, value);
    }
    return out;
  }
  const options = hashOptions();
  page.option = (name) => (options.has(name) ? options.get(name) : null);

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
  page.waiting = (text) => { page.waits++; page.waitingNow = true; page.screenText = text; };
  page.busy = () => { page.waitingNow = false; };

  page.present = (pixels, w, h, palette) => {
    if (canvas.width !== w || canvas.height !== h || !image) {
      canvas.width = w;
      canvas.height = h;
      image = ctx2d.createImageData(w, h);
    }
    const rgba = new Uint32Array(image.data.buffer);
    const lut = new Uint32Array(palette.length);
    for (let i = 0; i < palette.length; i++) {
      const c = palette[i];
      lut[i] = 0xff000000 | ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
    }
    for (let i = 0; i < pixels.length; i++) rgba[i] = lut[pixels[i]];
    ctx2d.putImageData(image, 0, 0);
    page.frames++;
    page.lastFrame = performance.now();
    if (page.keyAt) { page.keyLatency.push(page.lastFrame - page.keyAt); page.keyAt = 0; }
    if (page.askedAt) { page.liveLatency.push(page.lastFrame - page.askedAt); page.askedAt = 0; }
    if (!page.firstFrame) page.firstFrame = page.lastFrame;
  };

  // ---------------------------------------------------------------- sound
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
    page.toneLog.push([hz, Math.round(toneAt * 1000)]);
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

  // ---------------------------------------------------------------- keys
  // Keys go to the program unless the user types into the P control or a
  // button has the focus.  The browser keeps the few keys a user needs for
  // the browser itself (F11, F12, Ctrl+Shift chords, the system key).
  const modBits = (e) => (e.ctrlKey ? 1 : 0) |
    (e.altKey && !e.getModifierState('AltGraph') ? 2 : 0) | (e.altKey || e.getModifierState('AltGraph') ? 4 : 0) |
    (e.shiftKey ? 8 : 0) | (e.getModifierState('NumLock') ? 16 : 0);
  function browserKeeps(e) {
    if (e.key === 'F11' || e.key === 'F12' || e.metaKey) return true;
    if (e.ctrlKey && e.shiftKey) return true;
    if (e.altKey && (e.key === 'Enter' || e.key === 'Tab' || e.key === 'F4')) return true;
    return false;
  }
  document.addEventListener('keydown', (e) => {
    startAudio();
    const t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'BUTTON' || t.tagName === 'A' || t.tagName === 'TEXTAREA')) return;
    if (browserKeeps(e)) return;
    e.preventDefault();
    if (!page.running) return;
    page.keys.push({ key: e.key, code: e.code, mods: modBits(e) });
    page.keyAt = performance.now();
    wakeUp();
  });
  document.addEventListener('pointerdown', startAudio);
  canvas.addEventListener('pointerdown', () => canvas.focus());

  // ---------------------------------------------------------------- P control
  const pField = $('p'), slider = $('p-slider'), link = $('link');
  function ask(text) {
    page.request = text;
    page.askedAt = performance.now();
    wakeUp();
    if (restart) { const r = restart; restart = null; r(0); }
  }
  pField.addEventListener('input', () => {
    const v = Number(pField.value.replace(',', '.'));
    if (pField.value.trim() !== '' && Number.isFinite(v)) slider.value = String(v);
    ask(pField.value);
  });
  slider.addEventListener('input', () => {
    pField.value = slider.value;
    ask(slider.value);
  });
  window.addEventListener('hashchange', () => {
    const o = hashOptions();
    if (o.has('p')) { pField.value = o.get('p'); ask(o.get('p')); }
  });

  page.showResult = (p, ranges) => {
    $('ranges').textContent = ranges;
    if (document.activeElement !== pField) pField.value = p;
    const v = Number(p);
    if (Number.isFinite(v) && document.activeElement !== slider) slider.value = String(v);
    const mono = options.has('mono') ? '&mono' : '';
    link.href = '#p=' + encodeURIComponent(p) + mono;
    link.textContent = 'link do P = ' + p;
    page.message('');
  };
  page.message = (text) => { $('message').textContent = text; };

  // ---------------------------------------------------------------- printouts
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
    page.lastPrintout = { prn, png };
  };

  // ---------------------------------------------------------------- start and end
  page.started = () => {
    page.running = true;
    $('ended').hidden = true;
  };
  page.ended = (status) => {
    page.running = false;
    page.waitingNow = false;
    page.keys.length = 0;
    $('ended-text').textContent = 'Program OBRAVIK zakończył pracę' + (status ? ' (kod ' + status + ').' : '.');
    $('ended').hidden = false;
  };
  page.waitRestart = () => new Promise((resolve) => {
    if (page.request !== null) { resolve(0); return; }
    restart = resolve;
  });
  $('restart').addEventListener('click', () => {
    if (restart) { const r = restart; restart = null; r(1); }
    canvas.focus();
  });

  return page;
})();

var Module = {
  print: (t) => console.log(t),
  printErr: (t) => console.warn(t),
  onRuntimeInitialized: () => {
    document.getElementById('screen').focus();
    Module.callMain([]);
  },
};
