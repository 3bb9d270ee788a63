// The explorer beside the program: the region of P on equal axes with zoom,
// pan and overlays; the method by P or by a and v; z = h*lambda of a
// spectrum as markers, its stable step sizes and the largest stable h; the
// numerical solution beside the exact one; every state a link.  The
// mathematics comes from the program's WebAssembly (explorer_* exports of
// hosts/front/web_explorer.cpp); the drawing is done here in double.
//
// Everything read from a link or typed goes through parsers and ends as
// text (textContent, value), never as markup.

const $ = (id) => document.getElementById(id);

// ---------------------------------------------------------------- texts
const TEXTS = {
  pl: {
    title: 'Eksplorator: od obszaru do kroku h',
    intro: 'Obszar stabilności |R(z)| ≤ 1 metody R(z) = 1 + z + P·z² w równej skali, z = hλ dla wartości własnych λ zagadnienia y′ = λy, przedziały stabilnego kroku h i rozwiązanie numeryczne obok dokładnego.',
    method: 'Metoda', pLabel: 'P', aLabel: 'a', vLabel: 'v',
    abNote: 'k₁ = f(t, y), k₂ = f(t + a·h, y + a·h·k₁), yₙ₊₁ = yₙ + h·((1 − v)·k₁ + v·k₂), P = a·v',
    presets: 'Gotowe metody',
    euler: 'Euler', heun: 'Heun', midpoint: 'punkt środkowy', ralston: 'Ralston', p18: 'P = 1/8', p1: 'P = 1',
    why_euler: 'Rząd 1, P = 0: koło |1 + z| ≤ 1, przedział rzeczywisty [−2, 0].',
    why_heun: 'Rząd 2 (a = 1, v = 1/2): każda metoda rzędu 2 ma P = 1/2, więc ten sam obszar.',
    why_midpoint: 'Rząd 2 (a = 1/2, v = 1): inne współczynniki, ten sam obszar co Heun — liczy się tylko P.',
    why_ralston: 'Rząd 2 (a = 2/3, v = 3/4): najmniejszy błąd lokalny wśród metod rzędu 2, znów P = 1/2.',
    why_p18: 'Najdłuższy przedział rzeczywisty w rodzinie, [−8, 0]: dobra dla dyfuzji (równanie ciepła).',
    why_p1: 'Najdłuższy odcinek osi urojonej, [−i, i]: dobra dla adwekcji i drgań.',
    overlays: 'Nakładki', addP: 'Dodaj P', remove: 'usuń', refEuler: 'Euler (P = 0)', refSecond: 'rząd 2 (P = 1/2: Heun, punkt środkowy, Ralston)',
    spectrum: 'Wartości własne λ', lambdaLabel: 'λ (lista, np. −1, −10, −1+3i)', example: 'Przykład', exNone: '—',
    exHeat: 'równanie ciepła 1-D (N punktów)', exAdvection: 'adwekcja, różnice centralne (N punktów)', exOscillator: 'tłumiony oscylator',
    nLabel: 'N', matrixLabel: 'Macierz (wiersze w liniach lub po „;”)', matrixGo: 'Wartości własne macierzy',
    step: 'Krok h', hLabel: 'h', largestButton: 'Największy stabilny h', hSlider: 'h na suwaku (skala logarytmiczna)',
    largest: 'Największy stabilny h od 0:', intervals: 'Stabilne h dla całego widma:', verdict: 'Przy tym h:',
    solution: 'Rozwiązanie y′ = λy, y₀ = 1', timeLabel: 'czas T', leastStable: 'najmniej stabilna λ', pickHint: 'stuknij znacznik, aby wybrać λ',
    numerical: 'numeryczne |yₙ| = |R(hλ)|ⁿ', exact: 'dokładne |e^(λt)|',
    zoomIn: 'Przybliż', zoomOut: 'Oddal', reset: 'Cały obszar', link: 'link do tego stanu',
    stable: 'stabilna', unstable: 'niestabilna', stableAll: 'stabilne dla wszystkich λ', unstableSome: 'niestabilne',
    unstableCount: (k, n) => `niestabilne: ${k} z ${n} znaczników na zewnątrz`,
    every: 'każdy h > 0', noneStable: 'żaden h > 0 nie jest stabilny dla wszystkich λ', notFromZero: 'małe kroki nie są stabilne: żaden przedział nie zaczyna się od 0',
    and: ' oraz ', none: '—',
    readoutHint: 'Najedź lub stuknij obszar: z, |R(z)|.',
    errP: (why) => `Zła wartość P: ${why}`,
    errA: 'a musi być liczbą z przedziału 0 < a ≤ 1 (drugi etap w obrębie kroku).',
    errV: 'v musi być liczbą z przedziału 0 ≤ v ≤ 1 (wagi 1 − v i v nieujemne).',
    errOverlay: 'Zła wartość P nakładki.', errOverlayMany: 'Najwyżej 8 nakładek.',
    errEmpty: 'Podaj co najmniej jedną wartość własną.', errItem: (k, t) => `Pozycja ${k}: „${t}” to nie liczba (pisz −2, −1+3i, 4i).`,
    errMany: (n) => `Najwyżej ${n} wartości własnych.`, errRange: (t) => `Poza zakresem: ${t}`,
    errH: 'h musi być liczbą większą od 0.', errN: 'N musi być liczbą całkowitą od 1 do 2000.',
    errT: 'T musi być liczbą większą od 0.',
    errMatrixEmpty: 'Macierz jest pusta.', errSquare: (r, n, m) => `Macierz nie jest kwadratowa: wiersz ${r} ma ${m} pozycji, a wierszy jest ${n}.`,
    errEntry: (r, t) => `Wiersz ${r}: „${t}” to nie liczba.`, errLarge: (n) => `Najwyżej ${n} wierszy.`, errConverge: 'Wartości własnych nie udało się obliczyć.',
    errLink: (k) => `Link: pominięto złą wartość „${k}”.`,
    fromMatrix: (n) => `wartości własne macierzy ${n}×${n}`,
    markerLine: (k, l, z, r, s) => `λ${k} = ${l}: z = hλ = ${z}, |R(z)| = ${r}, ${s}`,
    pointLine: (z, r, s) => `z = ${z}, |R(z)| = ${r}, ${s}`,
    picked: (k, l) => `λ${k} = ${l}`,
    steps: (n) => `${n} kroków`,
  },
  en: {
    title: 'Explorer: from the region to the step size h',
    intro: 'The stability region |R(z)| ≤ 1 of R(z) = 1 + z + P·z² on equal axes, z = hλ for the eigenvalues λ of y′ = λy, the intervals of stable step sizes h and the numerical solution beside the exact one.',
    method: 'Method', pLabel: 'P', aLabel: 'a', vLabel: 'v',
    abNote: 'k₁ = f(t, y), k₂ = f(t + a·h, y + a·h·k₁), yₙ₊₁ = yₙ + h·((1 − v)·k₁ + v·k₂), P = a·v',
    presets: 'Presets',
    euler: 'Euler', heun: 'Heun', midpoint: 'midpoint', ralston: 'Ralston', p18: 'P = 1/8', p1: 'P = 1',
    why_euler: 'Order 1, P = 0: the disc |1 + z| ≤ 1, real interval [−2, 0].',
    why_heun: 'Order 2 (a = 1, v = 1/2): every second-order member has P = 1/2, hence the same region.',
    why_midpoint: 'Order 2 (a = 1/2, v = 1): other coefficients, the same region as Heun — only P counts.',
    why_ralston: 'Order 2 (a = 2/3, v = 3/4): the smallest local error of the second-order members, again P = 1/2.',
    why_p18: 'The longest real interval of the family, [−8, 0]: good for diffusion (the heat equation).',
    why_p1: 'The longest stable segment of the imaginary axis, [−i, i]: good for advection and oscillations.',
    overlays: 'Overlays', addP: 'Add P', remove: 'remove', refEuler: 'Euler (P = 0)', refSecond: 'second order (P = 1/2: Heun, midpoint, Ralston)',
    spectrum: 'Eigenvalues λ', lambdaLabel: 'λ (a list, e.g. −1, −10, −1+3i)', example: 'Example', exNone: '—',
    exHeat: '1-D heat equation (N points)', exAdvection: 'advection, central differences (N points)', exOscillator: 'damped oscillator',
    nLabel: 'N', matrixLabel: 'Matrix (rows on lines or after “;”)', matrixGo: 'Eigenvalues of the matrix',
    step: 'Step h', hLabel: 'h', largestButton: 'Largest stable h', hSlider: 'h on a slider (logarithmic)',
    largest: 'Largest stable h from 0:', intervals: 'Stable h for the whole spectrum:', verdict: 'At this h:',
    solution: 'Solution of y′ = λy, y₀ = 1', timeLabel: 'time T', leastStable: 'least stable λ', pickHint: 'tap a marker to pick its λ',
    numerical: 'numerical |yₙ| = |R(hλ)|ⁿ', exact: 'exact |e^(λt)|',
    zoomIn: 'Zoom in', zoomOut: 'Zoom out', reset: 'Whole region', link: 'link to this state',
    stable: 'stable', unstable: 'unstable', stableAll: 'stable for every λ', unstableSome: 'unstable',
    unstableCount: (k, n) => `unstable: ${k} of ${n} markers outside`,
    every: 'every h > 0', noneStable: 'no step size h > 0 is stable for all eigenvalues', notFromZero: 'small steps are not stable: no interval starts at 0',
    and: ' and ', none: '—',
    readoutHint: 'Point at or tap the region: z, |R(z)|.',
    errP: (why) => `Bad value of P: ${why}`,
    errA: 'a must be a number with 0 < a ≤ 1 (the second stage inside the step).',
    errV: 'v must be a number with 0 ≤ v ≤ 1 (the weights 1 − v and v not negative).',
    errOverlay: 'Bad value of P for an overlay.', errOverlayMany: 'At most 8 overlays.',
    errEmpty: 'Give at least one eigenvalue.', errItem: (k, t) => `Item ${k}: "${t}" is not a number (write −2, −1+3i, 4i).`,
    errMany: (n) => `At most ${n} eigenvalues.`, errRange: (t) => `Out of range: ${t}`,
    errH: 'h must be a number above 0.', errN: 'N must be a whole number from 1 to 2000.',
    errT: 'T must be a number above 0.',
    errMatrixEmpty: 'The matrix is empty.', errSquare: (r, n, m) => `The matrix is not square: row ${r} has ${m} entries, and there are ${n} rows.`,
    errEntry: (r, t) => `Row ${r}: "${t}" is not a number.`, errLarge: (n) => `At most ${n} rows.`, errConverge: 'The eigenvalues could not be computed.',
    errLink: (k) => `Link: the bad value "${k}" was left out.`,
    fromMatrix: (n) => `eigenvalues of a ${n}×${n} matrix`,
    markerLine: (k, l, z, r, s) => `λ${k} = ${l}: z = hλ = ${z}, |R(z)| = ${r}, ${s}`,
    pointLine: (z, r, s) => `z = ${z}, |R(z)| = ${r}, ${s}`,
    picked: (k, l) => `λ${k} = ${l}`,
    steps: (n) => `${n} steps`,
  },
};
// The page's own table of texts (a global of the page's script), when it
// has one, takes the explorer's too, under "explorer".
const pageTexts = typeof obravikTexts === 'object' && obravikTexts ? obravikTexts : window.obravikTexts;  // eslint-disable-line no-undef
if (pageTexts && typeof pageTexts === 'object') {
  for (const lang of Object.keys(TEXTS)) pageTexts[lang] = Object.assign(pageTexts[lang] || {}, { explorer: TEXTS[lang] });
}
function language() {
  const l = (document.documentElement.lang || 'pl').slice(0, 2).toLowerCase();
  return TEXTS[l] ? l : 'en';
}
const T = (key, ...args) => { const v = TEXTS[language()][key]; return typeof v === 'function' ? v(...args) : v; };

// ---------------------------------------------------------------- numbers
const fmt = (x, digits = 4) => {
  if (!Number.isFinite(x)) return String(x);
  if (x === 0) return '0';
  const a = Math.abs(x);
  const s = a >= 1e-3 && a < 1e6 ? String(Number(x.toPrecision(digits))) : x.toExponential(digits - 1);
  return s.replace('-', '−');
};
const complexText = (re, im, digits = 4) => {
  if (im === 0) return fmt(re, digits);
  const i = fmt(Math.abs(im), digits) + 'i';
  if (re === 0) return (im < 0 ? '−' : '') + i;
  return fmt(re, digits) + (im < 0 ? ' − ' : ' + ') + i;
};
// |R(z)| = |1 + z + P z^2| in double.
function absR(p, x, y) {
  const re = 1 + x + p * (x * x - y * y), im = y + p * 2 * x * y;
  return Math.hypot(re, im);
}

// ---------------------------------------------------------------- the program's exports
let M = null;
// The exports are called directly, not through ccall, which waits for the
// program when it is asleep in a wait; they run to their end at once.
const encoder = new TextEncoder();
function withStrings(strings, f) {
  const ptrs = strings.map((s) => {
    const b = encoder.encode(String(s));
    const ptr = M._malloc(b.length + 1);
    M.HEAPU8.set(b, ptr);
    M.HEAPU8[ptr + b.length] = 0;
    return ptr;
  });
  try { return f(...ptrs); } finally { for (const ptr of ptrs) M._free(ptr); }
}
const callJson = (name, ...strings) => withStrings(strings, (...ptrs) => JSON.parse(M.UTF8ToString(M['_' + name](...ptrs))));
const parseP = (text) => callJson('explorer_parse_p', text);
// The core's outline of P (region_outlines), computed in the program's
// 128-bit software real: the reference the page's own outline is tested against.
function coreOutlines(pText, n = 1024) {
  const ptr = withStrings([pText], (p) => M._explorer_outlines(p, n));
  const heap = M.HEAPF64;
  let i = ptr >> 3;
  const curves = [];
  const count = heap[i++];
  for (let c = 0; c < count; c++) {
    const len = heap[i++];
    curves.push(heap.slice(i, i + 2 * len));
    i += 2 * len;
  }
  return curves;
}
// The closed curves |R(z)| = 1 of P, in double for drawing: the core's
// parametrisation (core/figure.cpp, region_outlines) step for step.  For
// z with R(z) = e^(i theta): P z^2 + z + 1 - e = 0, z = (-1 +- S) / (2P),
// S^2 = (1 - 4P) + 4P e followed continuously along theta; the root near 0
// is formed as 2 (e - 1) / (1 +- S).  For P > 1/8 the two roots make one
// curve over two turns; a step that jumps (near P = 1/8) is halved until the
// points are close.  Each curve is x0, y0, x1, y1, ...
function csqrt(x, y) {
  const r = Math.hypot(x, y);
  if (r === 0) return [0, 0];
  const t = Math.sqrt((r + Math.abs(x)) / 2);
  return x >= 0 ? [t, y / (2 * t)] : [Math.abs(y) / (2 * t), y < 0 ? -t : t];
}
function outlineCurves(p, n = 1024) {
  const TWO_PI = 2 * Math.PI;
  if (!Number.isFinite(p)) return [];  // beyond the double (|P| > 1.8e308): nothing to draw
  if (p === 0) {
    const c = new Float64Array(2 * n);
    for (let k = 0; k < n; k++) { c[2 * k] = Math.cos(TWO_PI * k / n) - 1; c[2 * k + 1] = Math.sin(TWO_PI * k / n); }
    return [c];
  }
  const oneCurve = p > 0.125, turns = oneCurve ? 2 : 1;
  const follow = (theta, sr) => {
    const ex = Math.cos(theta), ey = Math.sin(theta);
    let [sx, sy] = csqrt(1 - 4 * p + 4 * p * ex, 4 * p * ey);
    if (Math.hypot(sx - sr[0], sy - sr[1]) > Math.hypot(sx + sr[0], sy + sr[1])) { sx = -sx; sy = -sy; }
    return { theta, s: [sx, sy] };
  };
  const root = (q, other) => {
    const ex = Math.cos(q.theta), ey = Math.sin(q.theta);
    const gx = other ? -q.s[0] : q.s[0], gy = other ? -q.s[1] : q.s[1];
    if (gx >= 0) {
      // 2 (e - 1) / (1 + sg)
      const nx = 2 * (ex - 1), ny = 2 * ey, dx = 1 + gx, dy = gy, d = dx * dx + dy * dy;
      return [(nx * dx + ny * dy) / d, (ny * dx - nx * dy) / d];
    }
    return [(gx - 1) / (2 * p), gy / (2 * p)];
  };
  const samples = [follow(0, [1, 0])];
  for (let k = 1; k <= n * turns; k++) samples.push(follow(TWO_PI * k / n, samples[samples.length - 1].s));
  let size = 0;
  for (const q of samples) {
    size = Math.max(size, Math.hypot(...root(q, false)));
    if (!oneCurve) size = Math.max(size, Math.hypot(...root(q, true)));
  }
  const longest = size * 8 / n;
  const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);
  const fine = [samples[0]];
  for (let k = 1; k < samples.length; k++) {
    const pending = [samples[k]];
    let splits = 0;
    while (pending.length) {
      const last = fine[fine.length - 1], next = pending[pending.length - 1];
      const far = dist(root(next, false), root(last, false)) > longest ||
        (!oneCurve && dist(root(next, true), root(last, true)) > longest);
      if (far && splits < 4000) { splits++; pending.push(follow((last.theta + next.theta) / 2, last.s)); }
      else { fine.push(next); pending.pop(); }
    }
  }
  fine.pop();
  const a = new Float64Array(2 * fine.length), b = oneCurve ? null : new Float64Array(2 * fine.length);
  fine.forEach((q, i) => {
    const r = root(q, false); a[2 * i] = r[0]; a[2 * i + 1] = r[1];
    if (b) { const t = root(q, true); b[2 * i] = t[0]; b[2 * i + 1] = t[1]; }
  });
  return b ? [a, b] : [a];
}
// The outline of a P text the program's field takes (nothing for another).
function outlines(pText, n = 1024) {
  const r = parseP(pText);
  return r.ok ? outlineCurves(r.p, n) : [];
}

const spectrumOf = (pText, list) => callJson('explorer_spectrum', pText, list);
const testH = (hText) => callJson('explorer_test_h', hText);
function lambdasOf() {
  const ptr = M._explorer_lambdas() >> 3;
  const heap = M.HEAPF64;
  const n = heap[ptr], out = new Array(n);
  for (let k = 0; k < n; k++) out[k] = [heap[ptr + 1 + 2 * k], heap[ptr + 2 + 2 * k]];
  return out;
}
const matrixEigenvalues = (text) => callJson('explorer_matrix', text);
function stableTrack() {
  const ptr = M._explorer_stable_track() >> 3;
  const heap = M.HEAPF64;
  const n = heap[ptr];
  const out = [];
  for (let k = 0; k < n; k++) out.push([heap[ptr + 1 + 2 * k], heap[ptr + 2 + 2 * k]]);
  return out;
}

// ---------------------------------------------------------------- examples
// The spectra of the named examples, as texts the eigenvalue parser reads.
const num = (x) => (Object.is(x, -0) ? '0' : String(x));
const EXAMPLES = {
  // u_t = u_xx on (0, 1), u = 0 at both ends, N interior points:
  // lambda_k = -4/dx^2 sin^2(k pi / (2 (N + 1))), dx = 1/(N + 1).
  heat: (n) => {
    const dx = 1 / (n + 1), out = [];
    for (let k = 1; k <= n; k++) out.push(num(-4 / (dx * dx) * Math.sin(k * Math.PI / (2 * (n + 1))) ** 2));
    return out;
  },
  // u_t + u_x = 0 on a periodic grid of N points, central differences:
  // lambda_k = -i sin(2 pi k / N) / dx, dx = 1/N.
  advection: (n) => {
    const out = [];
    for (let k = 0; k < n; k++) {
      const im = -Math.sin(2 * Math.PI * k / n) * n;
      out.push(Math.abs(im) < 1e-9 * n ? '0' : num(im) + 'i');
    }
    return out;
  },
  // y'' + 2 zeta omega y' + omega^2 y = 0 with omega = 10, zeta = 0.1:
  // lambda = -zeta omega +- i omega sqrt(1 - zeta^2).
  oscillator: () => {
    const w = 10, z = 0.1, im = w * Math.sqrt(1 - z * z);
    return [`${num(-z * w)}+${num(im)}i`, `${num(-z * w)}-${num(im)}i`];
  },
};

// ---------------------------------------------------------------- state
const COLOURS = ['#ff9f40', '#c77dff', '#4dd0e1', '#ffd54f', '#f06292', '#aed581', '#90a4ae', '#ff8a65'];
const state = {
  p: '0.6', a: '', v: '',
  overlays: [],            // P texts
  refEuler: false, refSecond: false,
  lambda: '-1, -10, -100',
  example: null,           // {name, n} when the list is an example's
  matrix: '',              // the matrix text when the list is its eigenvalues
  h: '0.02',
  t: '',                   // the solution's time; empty: chosen from lambda
  pick: -1,                // the lambda of the solution; -1: the least stable
  view: null,              // [cx, cy, units per CSS pixel]; null: the whole region
};
const DEFAULTS = JSON.parse(JSON.stringify(state));
const shown = {
  curves: [], overlayCurves: [], refCurves: { euler: [], second: [] },
  spectrum: null,              // the answer of explorer_spectrum
  lambdas: [],             // [re, im]
  inside: '',              // a character per lambda at the current h
  hValue: 0, hText: '',
  verdict: null,
  track: [],
  sliderRange: [1e-4, 1],
};

// ---------------------------------------------------------------- messages beside the fields
// A message is kept as its text's key and arguments, so that it follows a
// change of the page's language.
const messages = new Map();
function say(id, key, ...args) {
  const el = $(id);
  if (!el) return;
  if (key) messages.set(id, [key, args]); else messages.delete(id);
  el.textContent = key ? T(key, ...args) : '';
}

// ---------------------------------------------------------------- the view
const canvas = $('explorer');
const ctx = canvas.getContext('2d');
let cssW = 0, cssH = 0;

function regionBox(curves) {
  let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
  for (const c of curves) for (let i = 0; i < c.length; i += 2) {
    x0 = Math.min(x0, c[i]); x1 = Math.max(x1, c[i]); y0 = Math.min(y0, c[i + 1]); y1 = Math.max(y1, c[i + 1]);
  }
  if (!Number.isFinite(x0)) return [-3, 1, -2, 2];
  return [x0, x1, y0, y1];
}
function wholeView() {
  const [x0, x1, y0, y1] = regionBox(shown.curves);
  const dx = Math.max(x1 - x0, 1e-300), dy = Math.max(y1 - y0, 1e-300);
  const scale = 1.16 * Math.max(dx / Math.max(cssW, 1), dy / Math.max(cssH, 1));
  return [(x0 + x1) / 2, (y0 + y1) / 2, scale];
}
function view() { return state.view || wholeView(); }
function windowOf(v) {
  const [cx, cy, s] = v;
  return [cx - s * cssW / 2, cx + s * cssW / 2, cy - s * cssH / 2, cy + s * cssH / 2];
}
// A CSS pixel of the view (from its top left corner) and its z.
function zAt(px, py) {
  const [x0, x1, y0, y1] = windowOf(view());
  return [x0 + (px / cssW) * (x1 - x0), y1 - (py / cssH) * (y1 - y0)];
}

function niceStep(span, pixels, every) {
  const raw = span * every / pixels;
  const power = 10 ** Math.floor(Math.log10(raw));
  for (const f of [1, 2, 5, 10]) if (f * power >= raw) return f * power;
  return 10 * power;
}
function tickText(v, step) {
  if (Math.abs(v) < step * 1e-6) return '0';
  const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
  const s = Math.abs(v) >= 1e6 || decimals > 6 ? v.toExponential(1) : v.toFixed(decimals);
  return s.replace('-', '−');
}

function resize() {
  const dpr = window.devicePixelRatio || 1;
  cssW = Math.max(1, canvas.clientWidth);
  cssH = Math.max(1, canvas.clientHeight);
  if (canvas.width !== Math.round(cssW * dpr) || canvas.height !== Math.round(cssH * dpr)) {
    canvas.width = Math.round(cssW * dpr);
    canvas.height = Math.round(cssH * dpr);
  }
}

function tracePath(curve, toX, toY) {
  ctx.moveTo(toX(curve[0]), toY(curve[1]));
  for (let i = 2; i < curve.length; i += 2) ctx.lineTo(toX(curve[i]), toY(curve[i + 1]));
  ctx.closePath();
}
// The curves of a P as one path in z, made once; a pan or zoom only moves
// the transform.  Far in (where the canvas's single floats would show) the
// points are placed in pixels instead.
const paths = new WeakMap();
function pathOf(curves) {
  let p = paths.get(curves);
  if (!p) {
    p = new Path2D();
    for (const c of curves) {
      p.moveTo(c[0], c[1]);
      for (let i = 2; i < c.length; i += 2) p.lineTo(c[i], c[i + 1]);
      p.closePath();
    }
    paths.set(curves, p);
  }
  return p;
}
let frame = null;  // the mapping of the frame being drawn
function curvePath(curves, fill, colour, width, dash) {
  const { dpr, sx, x0, y1, toX, toY } = frame;
  const inZ = sx < 1e5;
  if (inZ) ctx.setTransform(dpr * sx, 0, 0, -dpr * sx, -dpr * x0 * sx, dpr * y1 * sx);
  const unit = inZ ? 1 / sx : 1;
  let path = null;
  if (inZ) path = pathOf(curves);
  else { ctx.beginPath(); for (const c of curves) tracePath(c, toX, toY); }
  if (fill) { ctx.fillStyle = fill; if (path) ctx.fill(path, 'nonzero'); else ctx.fill('nonzero'); }
  if (colour) {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width * unit;
    ctx.setLineDash((dash || []).map((d) => d * unit));
    if (path) ctx.stroke(path); else ctx.stroke();
    ctx.setLineDash([]);
  }
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
}

function draw() {
  const dpr = canvas.width / cssW;
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  const [x0, x1, y0, y1] = windowOf(view());
  canvas.dataset.window = [x0, x1, y0, y1].map((v) => String(v)).join(',');
  const sx = cssW / (x1 - x0);
  const toX = (x) => (x - x0) * sx, toY = (y) => (y1 - y) * sx;
  frame = { dpr, sx, x0, y1, toX, toY };
  ctx.fillStyle = '#10141c';
  ctx.fillRect(0, 0, cssW, cssH);
  // The region of P, filled.
  curvePath(shown.curves, 'rgba(85, 120, 255, 0.42)');
  // The grid and its labels.
  const step = niceStep(x1 - x0, cssW, cssW < 500 ? 60 : 90);
  ctx.lineWidth = 1;
  ctx.strokeStyle = 'rgba(255,255,255,0.10)';
  ctx.beginPath();
  for (let k = Math.ceil(x0 / step); k * step <= x1; k++) { const X = Math.round(toX(k * step)) + 0.5; ctx.moveTo(X, 0); ctx.lineTo(X, cssH); }
  for (let k = Math.ceil(y0 / step); k * step <= y1; k++) { const Y = Math.round(toY(k * step)) + 0.5; ctx.moveTo(0, Y); ctx.lineTo(cssW, Y); }
  ctx.stroke();
  // The axes.
  ctx.strokeStyle = 'rgba(255,255,255,0.55)';
  ctx.beginPath();
  const ax = Math.round(toY(0)) + 0.5, ay = Math.round(toX(0)) + 0.5;
  if (ax > 0 && ax < cssH) { ctx.moveTo(0, ax); ctx.lineTo(cssW, ax); }
  if (ay > 0 && ay < cssW) { ctx.moveTo(ay, 0); ctx.lineTo(ay, cssH); }
  ctx.stroke();
  ctx.fillStyle = '#c8cbd4';
  ctx.font = '12px system-ui, sans-serif';
  const labelY = Math.min(Math.max(ax + 14, 14), cssH - 4);
  ctx.textAlign = 'center';
  for (let k = Math.ceil(x0 / step); k * step <= x1; k++) {
    if (k === 0) continue;
    ctx.fillText(tickText(k * step, step), toX(k * step), labelY);
  }
  const labelX = Math.min(Math.max(ay - 4, 30), cssW - 4);
  ctx.textAlign = 'right';
  for (let k = Math.ceil(y0 / step); k * step <= y1; k++) {
    if (k === 0) continue;
    ctx.fillText(tickText(k * step, step) + 'i', labelX, toY(k * step) + 4);
  }
  // The boundary of P, the overlays and the reference curves.
  if (state.refEuler) curvePath(shown.refCurves.euler, null, '#e0e0e0', 1.5, [6, 4]);
  if (state.refSecond) curvePath(shown.refCurves.second, null, '#ffffff', 1.5, [2, 3]);
  shown.overlayCurves.forEach((curves, k) => curvePath(curves, null, COLOURS[k % COLOURS.length], 2));
  curvePath(shown.curves, null, '#8fa8ff', 2);
  // The markers z = h lambda: one path of each colour.
  const h = shown.hValue;
  if (h > 0) {
    const r = cssW < 500 ? 4 : 5, picked = pickedIndex();
    const green = new Path2D(), red = new Path2D();
    for (let k = 0; k < shown.lambdas.length; k++) {
      const [re, im] = shown.lambdas[k];
      const X = toX(h * re), Y = toY(h * im);
      if (X < -10 || X > cssW + 10 || Y < -10 || Y > cssH + 10) continue;
      const into = shown.inside[k] === '1' ? green : red, rr = k === picked ? r + 2 : r;
      into.moveTo(X + rr, Y);
      into.arc(X, Y, rr, 0, 2 * Math.PI);
    }
    ctx.lineWidth = 1;
    ctx.strokeStyle = '#000';
    ctx.fillStyle = '#2ecc40'; ctx.fill(green); ctx.stroke(green);
    ctx.fillStyle = '#ff4136'; ctx.fill(red); ctx.stroke(red);
  }
}
let drawPending = false;
function redraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(() => { drawPending = false; draw(); });
}

// ---------------------------------------------------------------- legend
function legend() {
  const ul = $('ex-legend');
  ul.replaceChildren();
  const item = (colour, text, dash, removeAt) => {
    const li = document.createElement('li');
    const sw = document.createElement('span');
    sw.className = 'ex-swatch' + (dash ? ' ex-dashed' : '');
    sw.style.borderColor = colour;
    li.append(sw, document.createTextNode(' ' + text));
    if (removeAt !== undefined) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'ex-remove';
      b.textContent = T('remove');
      b.addEventListener('click', () => { state.overlays.splice(removeAt, 1); computeOverlays(); legend(); redraw(); saveLink(); });
      li.append(' ', b);
    }
    ul.append(li);
  };
  item('#8fa8ff', 'P = ' + state.p);
  state.overlays.forEach((p, k) => item(COLOURS[k % COLOURS.length], 'P = ' + p, false, k));
  if (state.refEuler) item('#e0e0e0', T('refEuler'), true);
  if (state.refSecond) item('#ffffff', T('refSecond'), true);
}

// ---------------------------------------------------------------- method
const pField = $('ex-p'), aField = $('a'), vField = $('v');
const programP = $('p');

function numberOf(text) {
  const t = String(text).trim().replace(',', '.');
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t)) return NaN;
  return Number(t);
}

// P for the explorer: judged by the program's own rules; the faithful
// program follows it unless it came from there.
function setP(text, { fromProgram = false, keepCoefficients = false } = {}) {
  const r = parseP(text);
  if (!r.ok) { say('ex-p-msg', 'errP', r.error); return false; }
  say('ex-p-msg', '');
  state.p = String(text).trim();
  if (document.activeElement !== pField) pField.value = state.p;
  if (!keepCoefficients) {
    const a = numberOf(aField.value);
    if (a > 0 && a <= 1 && r.p / a >= 0 && r.p / a <= 1) { state.a = aField.value.trim(); state.v = num(r.p / a); }
    else { state.a = ''; state.v = ''; }
    aField.value = state.a; vField.value = state.v;
    say('ex-a-msg', ''); say('ex-v-msg', '');
  }
  shown.curves = outlineCurves(r.p);
  if (!fromProgram && programP && Number(programP.value) !== r.p) {
    programP.value = state.p;
    programP.dispatchEvent(new Event('input'));
  }
  computeSpectrum();
  legend();
  redraw();
  saveLink();
  return true;
}

// a and v: an empty field waits for its number, a bad one is named.
function setCoefficients() {
  const a = numberOf(aField.value), v = numberOf(vField.value);
  const aOk = a > 0 && a <= 1, vOk = v >= 0 && v <= 1;
  const aEmpty = aField.value.trim() === '', vEmpty = vField.value.trim() === '';
  say('ex-a-msg', aOk || aEmpty ? '' : 'errA');
  say('ex-v-msg', vOk || vEmpty ? '' : 'errV');
  if (!aOk || !vOk) return;
  state.a = aField.value.trim(); state.v = vField.value.trim();
  setP(num(a * v), { keepCoefficients: true });
}

const PRESETS = {
  euler: { p: '0', a: '', v: '0' },
  heun: { p: '0.5', a: '1', v: '0.5' },
  midpoint: { p: '0.5', a: '0.5', v: '1' },
  ralston: { p: '0.5', a: String(2 / 3), v: '0.75' },
  p18: { p: '0.125', a: '0.5', v: '0.25' },
  p1: { p: '1', a: '1', v: '1' },
};
function preset(name) {
  const q = PRESETS[name];
  aField.value = q.a; vField.value = q.v;
  state.a = q.a; state.v = q.v;
  say('ex-a-msg', ''); say('ex-v-msg', '');
  setP(q.p, { keepCoefficients: true });
  say('ex-preset-why', 'why_' + name);
}

// ---------------------------------------------------------------- overlays
function computeOverlays() {
  shown.overlayCurves = state.overlays.map((p) => outlines(p, 512));  // lines only: half the points
}
function addOverlay(text) {
  const t = String(text).trim();
  if (state.overlays.length >= 8) { say('ex-overlay-msg', 'errOverlayMany'); return false; }
  if (!t || !parseP(t).ok) { say('ex-overlay-msg', 'errOverlay'); return false; }
  say('ex-overlay-msg', '');
  state.overlays.push(t);
  computeOverlays();
  legend();
  redraw();
  saveLink();
  return true;
}

// ---------------------------------------------------------------- spectrum and h
const lambdaField = $('lambda'), hField = $('h'), hSlider = $('h-slider');

function spectrumError(r) {
  if (r.error === 'empty') return ['errEmpty'];
  if (r.error === 'item') return ['errItem', r.item + 1, r.text];
  if (r.error === 'many') return ['errMany', r.item];
  if (r.error === 'range') return ['errRange', r.text];
  return ['errP', r.text || ''];
}

// The spectrum of the current list and P; on a bad list nothing changes.
function computeSpectrum(list = state.lambda) {
  const r = spectrumOf(state.p, list);
  if (!r.ok) { say('lambda-msg', ...spectrumError(r)); return false; }
  say('lambda-msg', '');
  state.lambda = list;
  shown.spectrum = r;
  shown.lambdas = lambdasOf();
  shown.track = stableTrack();
  if (state.pick >= shown.lambdas.length) state.pick = -1;
  spectrumTexts();
  sliderRange();
  applyH(shown.hText || state.h, { quiet: true });
  return true;
}

// The outputs of the whole spectrum, in the page's language.
function spectrumTexts() {
  const r = shown.spectrum;
  if (!r) return;
  $('largest-h').textContent = r.largest !== null ? r.largest : r.small === 'every' ? T('every') : T('none');
  $('largest-button').disabled = r.largest === null;
  if (r.small === 'none') $('h-intervals').textContent = T('noneStable');
  else $('h-intervals').textContent = r.all.map(([lo, hi]) =>
    hi === null ? (lo === '0' ? 'h > 0' : `h ≥ ${lo}`) : lo === '0' ? `0 < h ≤ ${hi}` : `${lo} ≤ h ≤ ${hi}`).join(T('and'));
  $('ex-small-note').textContent = r.small === 'notzero' ? T('notFromZero') : '';
}

function sliderRange() {
  // From a thousandth of the spectrum's scale to beyond its largest stable h.
  let ref = 0;
  for (const [lo, hi] of shown.track) if (Number.isFinite(hi)) ref = Math.max(ref, hi); else ref = Math.max(ref, lo);
  if (!(ref > 0)) {
    let big = 0;
    for (const [re, im] of shown.lambdas) big = Math.max(big, Math.hypot(re, im));
    ref = big > 0 ? 2 / big : 1;
  }
  let lo = ref / 1000, hi = ref * 30;
  const h = numberOf(state.h);
  if (h > 0 && h < lo) lo = h / 2;
  if (h > hi) hi = h * 2;
  shown.sliderRange = [lo, hi];
  // The stable h of the track, shaded.
  const pos = (x) => Math.min(100, Math.max(0, 100 * Math.log(x / lo) / Math.log(hi / lo)));
  const stops = ['#6b2020 0%'];
  for (const [a, b] of shown.track) {
    const pa = a > 0 ? pos(a) : 0, pb = Number.isFinite(b) ? pos(b) : 100;
    stops.push(`#6b2020 ${pa}%`, `#1f7a35 ${pa}%`, `#1f7a35 ${pb}%`, `#6b2020 ${pb}%`);
  }
  stops.push('#6b2020 100%');
  hSlider.style.setProperty('--ex-track', `linear-gradient(to right, ${stops.join(', ')})`);
  placeSlider();
}
function placeSlider() {
  const [lo, hi] = shown.sliderRange;
  const h = shown.hValue;
  if (h > 0) hSlider.value = String(Math.round(1000 * Math.log(h / lo) / Math.log(hi / lo)));
}
function sliderH() {
  const [lo, hi] = shown.sliderRange;
  const h = lo * (hi / lo) ** (Number(hSlider.value) / 1000);
  return String(Number(h.toPrecision(4)));
}

function verdictText() {
  if (shown.verdict === null) return;
  let outside = 0;
  for (const c of shown.inside) if (c === '0') outside++;
  $('verdict').textContent = shown.verdict ? T('stableAll') : T('unstableCount', outside, shown.inside.length);
  $('verdict').className = shown.verdict ? 'ex-good' : 'ex-bad';
}

// h over the spectrum: markers, verdict and solution.
function applyH(text, { quiet = false } = {}) {
  const t = String(text).trim().replace(',', '.');  // a decimal comma too
  const r = testH(t);
  if (!r.ok) { if (!quiet) say('h-msg', 'errH'); return false; }
  say('h-msg', '');
  state.h = t;
  shown.hText = state.h;
  shown.hValue = r.h_d;
  shown.inside = r.inside;
  shown.verdict = r.stable;
  if (document.activeElement !== hField) hField.value = state.h;
  verdictText();
  if (document.activeElement !== hSlider) placeSlider();
  solution();
  redraw();
  saveLink();
  return true;
}

// ---------------------------------------------------------------- the solution
const solCanvas = $('ex-solution');
let solSize = null;
const sctx = solCanvas.getContext('2d');
function leastStable() {
  let best = -1, worst = -Infinity;
  const p = Number(shown.spectrum ? shown.spectrum.p : state.p), h = shown.hValue;
  shown.lambdas.forEach(([re, im], k) => {
    const r = absR(p, h * re, h * im);
    if (r > worst) { worst = r; best = k; }
  });
  return best;
}
function pickedIndex() { return state.pick >= 0 && state.pick < shown.lambdas.length ? state.pick : leastStable(); }

function solution() {
  const k = pickedIndex();
  // Its size as the resize observer last saw it (reading it here would lay
  // the page out again after every change of a text).
  if (!solSize) solSize = [solCanvas.clientWidth, solCanvas.clientHeight];
  const W = Math.max(1, solSize[0]), H = Math.max(1, solSize[1]);
  const dpr = window.devicePixelRatio || 1;
  if (solCanvas.width !== Math.round(W * dpr)) { solCanvas.width = Math.round(W * dpr); solCanvas.height = Math.round(H * dpr); }
  sctx.setTransform(solCanvas.width / W, 0, 0, solCanvas.height / H, 0, 0);
  sctx.fillStyle = '#10141c';
  sctx.fillRect(0, 0, W, H);
  if (k < 0 || !(shown.hValue > 0)) { $('ex-pick-info').textContent = ''; return; }
  const [re, im] = shown.lambdas[k];
  const p = Number(shown.spectrum.p), h = shown.hValue;
  const r = absR(p, h * re, h * im);
  let tEnd = numberOf(state.t);
  // By default five time constants of the mode, and at least 60 steps.
  if (!(tEnd > 0)) tEnd = Math.max(re < 0 ? 5 / -re : 5 / Math.max(Math.hypot(re, im), 1e-300), 60 * h);
  const n = Math.max(1, Math.min(100000, Math.ceil(tEnd / h)));
  tEnd = Math.min(tEnd, n * h);
  // log10 |y_n| = n log10 |R(h lambda)|, log10 |e^(lambda t)| = Re lambda t / ln 10.
  const lr = Math.log10(r), le = re / Math.LN10;
  const ends = [0, n * lr, le * tEnd];
  let lo = Math.min(...ends), hi = Math.max(...ends);
  if (!Number.isFinite(lo)) lo = -20;
  lo = Math.max(lo, hi - 16);  // sixteen decades: growth stays visible beside a fast decay
  if (hi - lo < 1) { hi += 0.5; lo -= 0.5; }
  const left = 52, bottom = H - 18, top = 8, right = W - 8;
  const X = (t) => left + (t / tEnd) * (right - left);
  const Y = (v) => bottom - ((Math.max(v, lo) - lo) / (hi - lo)) * (bottom - top);
  // Decades.
  sctx.font = '11px system-ui, sans-serif';
  sctx.fillStyle = '#c8cbd4';
  sctx.strokeStyle = 'rgba(255,255,255,0.12)';
  const dstep = Math.max(1, Math.ceil((hi - lo) / 5));
  sctx.textAlign = 'right';
  sctx.beginPath();
  for (let d = Math.ceil(lo / dstep) * dstep; d <= hi; d += dstep) {
    sctx.moveTo(left, Y(d)); sctx.lineTo(right, Y(d));
    sctx.fillText(d === 0 ? '1' : '1e' + String(d).replace('-', '−'), left - 4, Y(d) + 4);
  }
  sctx.stroke();
  sctx.textAlign = 'left';
  sctx.fillText('|y|', 4, 12);
  sctx.textAlign = 'center';
  sctx.fillText('0', X(0), H - 4);
  sctx.fillText('t', (left + right) / 2, H - 4);
  sctx.textAlign = 'right';
  sctx.fillText('T = ' + fmt(tEnd, 3), right, H - 4);
  // Exact: a line; numerical: the points of the steps (or a line when many).
  sctx.lineWidth = 2;
  sctx.strokeStyle = '#e0e0e0';
  sctx.setLineDash([6, 4]);
  sctx.beginPath(); sctx.moveTo(X(0), Y(0)); sctx.lineTo(X(tEnd), Y(le * tEnd)); sctx.stroke();
  sctx.setLineDash([]);
  const colour = shown.inside[k] === '1' ? '#2ecc40' : '#ff4136';
  sctx.strokeStyle = colour; sctx.fillStyle = colour;
  $('ex-num-swatch').style.borderTopColor = colour;
  sctx.beginPath(); sctx.moveTo(X(0), Y(0)); sctx.lineTo(X(n * h), Y(n * lr)); sctx.stroke();
  if (n <= 200) {
    const dots = new Path2D();
    for (let j = 0; j <= n; j++) { dots.moveTo(X(j * h) + 2.5, Y(j * lr)); dots.arc(X(j * h), Y(j * lr), 2.5, 0, 2 * Math.PI); }
    sctx.fill(dots);
  }
  $('ex-pick-info').textContent = T('picked', k + 1, complexText(re, im, 6)) + ', |R(hλ)| = ' + fmt(r, 6) + ', ' + T('steps', n) +
    (state.pick < 0 ? ' (' + T('leastStable') + ')' : '');
}

// ---------------------------------------------------------------- readout
function readoutAt(px, py) {
  const [x, y] = zAt(px, py);
  const p = Number(shown.spectrum ? shown.spectrum.p : state.p);
  // A marker under the pointer is named with its own exact verdict.
  const [x0, x1] = windowOf(view());
  const sx = cssW / (x1 - x0), h = shown.hValue;
  let best = -1, bestD = 9;
  for (let k = 0; k < shown.lambdas.length && h > 0; k++) {
    const [re, im] = shown.lambdas[k];
    const d = Math.hypot((h * re - x) * sx, (h * im - y) * sx);
    if (d < bestD) { bestD = d; best = k; }
  }
  const r = absR(p, x, y);
  const text = T('pointLine', complexText(x, y, 6), fmt(r, 6), r <= 1 ? T('stable') : T('unstable'));
  let more = '';
  if (best >= 0) {
    const [re, im] = shown.lambdas[best];
    more = T('markerLine', best + 1, complexText(re, im, 6), complexText(h * re, h * im, 6), fmt(absR(p, h * re, h * im), 6),
      shown.inside[best] === '1' ? T('stable') : T('unstable'));
  }
  const out = $('readout');
  out.textContent = more ? text + '\n' + more : text;
  out.dataset.z = `${x},${y}`;
  out.dataset.stable = r <= 1 ? '1' : '0';
  return best;
}

// ---------------------------------------------------------------- zoom and pan
function zoomAbout(px, py, factor) {
  const s = view()[2];
  const [zx, zy] = zAt(px, py);
  const ns = Math.min(Math.max(s / factor, 1e-12), 1e6);
  // The point under (px, py) stays there.
  state.view = [zx - (px - cssW / 2) * ns, zy + (py - cssH / 2) * ns, ns];
  redraw();
  saveLinkSoon();
}
const pointers = new Map();
let gesture = null;
canvas.addEventListener('pointerdown', (e) => {
  canvas.focus({ preventScroll: true });  // for the keys of the view
  canvas.setPointerCapture(e.pointerId);
  pointers.set(e.pointerId, [e.offsetX, e.offsetY]);
  gesture = { start: [...pointers.values()].map((q) => q.slice()), view: view().slice(), moved: false, at: [e.offsetX, e.offsetY] };
  e.preventDefault();
});
canvas.addEventListener('pointermove', (e) => {
  if (!pointers.has(e.pointerId)) { readoutAt(e.offsetX, e.offsetY); return; }
  pointers.set(e.pointerId, [e.offsetX, e.offsetY]);
  const now = [...pointers.values()];
  if (!gesture || gesture.start.length !== now.length) {
    gesture = { start: now.map((q) => q.slice()), view: view().slice(), moved: gesture ? gesture.moved : false, at: now[0] };
    return;
  }
  const [cx, cy, s] = gesture.view;
  if (now.length === 1) {
    const dx = now[0][0] - gesture.start[0][0], dy = now[0][1] - gesture.start[0][1];
    if (Math.hypot(dx, dy) > 4) gesture.moved = true;
    if (!gesture.moved) return;
    state.view = [cx - dx * s, cy + dy * s, s];
  } else {
    // Pinch: the midpoint follows the fingers, the scale their distance.
    const [a0, b0] = gesture.start, [a1, b1] = now;
    const d0 = Math.hypot(a0[0] - b0[0], a0[1] - b0[1]), d1 = Math.hypot(a1[0] - b1[0], a1[1] - b1[1]);
    if (d0 < 1 || d1 < 1) return;
    gesture.moved = true;
    const ns = s * d0 / d1;
    const m0 = [(a0[0] + b0[0]) / 2, (a0[1] + b0[1]) / 2], m1 = [(a1[0] + b1[0]) / 2, (a1[1] + b1[1]) / 2];
    const zx = cx + (m0[0] - cssW / 2) * s, zy = cy - (m0[1] - cssH / 2) * s;
    state.view = [zx - (m1[0] - cssW / 2) * ns, zy + (m1[1] - cssH / 2) * ns, ns];
  }
  redraw();
});
function pointerUp(e) {
  if (!pointers.has(e.pointerId)) return;
  pointers.delete(e.pointerId);
  if (gesture && !gesture.moved && pointers.size === 0) {
    // A tap: the readout there, and the marker under it picked for the solution.
    const k = readoutAt(e.offsetX, e.offsetY);
    if (k >= 0) { state.pick = k; solution(); redraw(); }
  }
  if (gesture && gesture.moved) saveLink();
  gesture = pointers.size ? { start: [...pointers.values()].map((q) => q.slice()), view: view().slice(), moved: true } : null;
}
canvas.addEventListener('pointerup', pointerUp);
canvas.addEventListener('pointercancel', pointerUp);
canvas.addEventListener('wheel', (e) => {
  e.preventDefault();
  zoomAbout(e.offsetX, e.offsetY, Math.pow(1.0015, -e.deltaY));
}, { passive: false });
canvas.addEventListener('keydown', (e) => {
  const [cx, cy, s] = view();
  const stepPx = 40;
  const moves = { ArrowLeft: [-stepPx, 0], ArrowRight: [stepPx, 0], ArrowUp: [0, -stepPx], ArrowDown: [0, stepPx] };
  if (moves[e.key]) { state.view = [cx + moves[e.key][0] * s, cy - moves[e.key][1] * s, s]; redraw(); saveLinkSoon(); }
  else if (e.key === '+' || e.key === '=') zoomAbout(cssW / 2, cssH / 2, 1.25);
  else if (e.key === '-') zoomAbout(cssW / 2, cssH / 2, 0.8);
  else if (e.key === '0') { state.view = null; redraw(); saveLink(); }
  else return;
  e.preventDefault();
  e.stopPropagation();
});

// ---------------------------------------------------------------- links
// The explorer's keys in the page's hash, beside those of the program (p is
// shared: the program opens with the explorer's P).
const KEYS = ['p', 'a', 'v', 'lambda', 'example', 'matrix', 'h', 't', 'pick', 'over', 'ref', 'view'];
function hashPairs() {
  const out = [];
  const h = location.hash.replace(/^#/, '');
  for (const part of h.split('&')) {
    if (!part) continue;
    const eq = part.indexOf('=');
    try {
      out.push([decodeURIComponent(eq < 0 ? part : part.slice(0, eq)), eq < 0 ? null : decodeURIComponent(part.slice(eq + 1))]);
    } catch (e) { out.push([null, part]); }
  }
  return out;
}
const enc = (s) => encodeURIComponent(s).replace(/%2C/g, ',').replace(/%3B/g, ';').replace(/%3A/g, ':');
function linkOf() {
  const parts = [];
  for (const [k, v] of hashPairs()) if (k !== null && !KEYS.includes(k)) parts.push(v === null ? enc(k) : enc(k) + '=' + enc(v));
  parts.push('p=' + enc(state.p));
  if (state.a !== '' && state.v !== '') parts.push('a=' + enc(state.a), 'v=' + enc(state.v));
  if (state.example) parts.push('example=' + enc(state.example.name + (state.example.name === 'oscillator' ? '' : ':' + state.example.n)));
  else if (state.matrix) parts.push('matrix=' + enc(state.matrix.trim().split(/\s*[\n;]\s*/).filter(Boolean).map((r) => r.trim().split(/[\s,]+/).join(',')).join(';')));
  else parts.push('lambda=' + enc(state.lambda.split(/[\s,;]+/).filter(Boolean).join(',')));
  parts.push('h=' + enc(state.h));
  if (state.t !== '') parts.push('t=' + enc(state.t));
  if (state.pick >= 0) parts.push('pick=' + (state.pick + 1));
  if (state.overlays.length) parts.push('over=' + enc(state.overlays.join(',')));
  const refs = [state.refEuler ? 'euler' : '', state.refSecond ? 'second-order' : ''].filter(Boolean);
  if (refs.length) parts.push('ref=' + refs.join(','));
  if (state.view) {
    const [x0, x1, y0, y1] = windowOf(state.view);
    parts.push('view=' + [x0, x1, y0, y1].map((v) => String(Number(v.toPrecision(8)))).join(','));
  }
  return '#' + parts.join('&');
}
let started = false;
// The address follows the state once a frame (a change of the history costs
// the browser more than the explorer's whole update).
let savePending = false;
function saveLinkNow() {
  savePending = false;
  if (!started) return;
  const link = linkOf();
  if (location.hash !== link) history.replaceState(null, '', link);
  $('ex-link').href = link;
}
function saveLink() {
  if (savePending || !started) return;
  savePending = true;
  requestAnimationFrame(saveLinkNow);
}
let saveTimer = 0;
function saveLinkSoon() { clearTimeout(saveTimer); saveTimer = setTimeout(saveLink, 250); }

// Opens the state of a link: each value is judged by the rules of its
// field; a bad one is named beside that field and leaves the default.
function openLink() {
  const o = new Map();
  for (const [k, v] of hashPairs()) if (k !== null && KEYS.includes(k)) o.set(k, v === null ? '' : v);
  const bad = (id, key, v) => linkNotes.push([id, 'errLink', key + '=' + String(v).slice(0, 40)]);
  if (o.has('a') && o.has('v')) {
    const a = numberOf(o.get('a')), v = numberOf(o.get('v'));
    if (a > 0 && a <= 1 && v >= 0 && v <= 1) { state.a = o.get('a'); state.v = o.get('v'); aField.value = state.a; vField.value = state.v; }
    else bad('ex-a-msg', 'a', o.get('a') + ', v=' + o.get('v'));
  }
  if (o.has('p')) {
    if (parseP(o.get('p')).ok) state.p = o.get('p').trim(); else bad('ex-p-msg', 'p', o.get('p'));
  }
  if (o.has('over')) {
    for (const q of o.get('over').split(',')) {
      if (state.overlays.length < 8 && q.trim() && parseP(q).ok) state.overlays.push(q.trim());
      else if (q.trim()) bad('ex-overlay-msg', 'over', q);
    }
  }
  if (o.has('ref')) {
    for (const q of o.get('ref').split(',')) {
      if (q === 'euler') state.refEuler = true;
      else if (q === 'second-order' || q === 'second') state.refSecond = true;
      else if (q) bad('ex-overlay-msg', 'ref', q);
    }
  }
  let list = null;
  if (o.has('example')) {
    const [name, nText] = o.get('example').split(':');
    const n = nText === undefined ? 20 : Number(nText);
    if (EXAMPLES[name] && (name === 'oscillator' || (Number.isInteger(n) && n >= 1 && n <= 2000))) {
      state.example = { name, n: name === 'oscillator' ? 0 : n };
      list = EXAMPLES[name](n).join(', ');
    } else bad('lambda-msg', 'example', o.get('example'));
  } else if (o.has('matrix')) {
    const text = o.get('matrix').replace(/;/g, '\n');
    const r = matrixEigenvalues(text);
    if (r.ok) { state.matrix = text; list = r.lambdas; linkNotes.push(['matrix-note', 'fromMatrix', r.n]); }
    else bad('matrix-msg', 'matrix', o.get('matrix'));
  } else if (o.has('lambda')) {
    const r = spectrumOf('0', o.get('lambda'));
    if (r.ok) list = o.get('lambda'); else bad('lambda-msg', 'lambda', o.get('lambda'));
  }
  if (list !== null) state.lambda = list;
  if (o.has('h')) {
    const h = numberOf(o.get('h'));
    if (h > 0 && Number.isFinite(h)) state.h = o.get('h').trim(); else bad('h-msg', 'h', o.get('h'));
  }
  if (o.has('t')) {
    const t = numberOf(o.get('t'));
    if (t > 0 && Number.isFinite(t)) state.t = o.get('t').trim(); else bad('t-msg', 't', o.get('t'));
  }
  if (o.has('pick')) {
    const k = Number(o.get('pick'));
    if (Number.isInteger(k) && k >= 1) state.pick = k - 1; else bad('t-msg', 'pick', o.get('pick'));
  }
  if (o.has('view')) {
    const w = o.get('view').split(',').map(plainNumber);
    if (w.length === 4 && w.every(Number.isFinite) && w[1] > w[0] && w[3] > w[2]) pendingWindow = w;
    else bad('view-msg', 'view', o.get('view'));
  }
}
// A number of a link's view: digits, a point, an exponent (no comma).
const plainNumber = (s) => { const t = String(s).trim(); return /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t) ? Number(t) : NaN; };
let pendingWindow = null;
let linkNotes = [];  // [element, text's key, its arguments]: what the link said, shown once the state is open
// A window from a link: its centre and the scale that shows all of it.
function viewOfWindow([x0, x1, y0, y1]) {
  return [(x0 + x1) / 2, (y0 + y1) / 2, Math.max((x1 - x0) / cssW, (y1 - y0) / cssH)];
}

// ---------------------------------------------------------------- the page's language
function applyTexts() {
  for (const el of document.querySelectorAll('[data-ex]')) el.textContent = T(el.dataset.ex);
  for (const el of document.querySelectorAll('[data-ex-label]')) el.setAttribute('aria-label', T(el.dataset.exLabel));
  for (const [id, [key, args]] of messages) { const el = $(id); if (el) el.textContent = T(key, ...args); }
  legend();
  spectrumTexts();
  verdictText();
  solution();
  const out = $('readout');
  if (!out.dataset.z) out.textContent = T('readoutHint');
  saveLink();  // the page's language switch writes its own link: the explorer's state goes back into it
}

// ---------------------------------------------------------------- start
function bind() {
  pField.addEventListener('input', () => { if (pField.value.trim() !== '') setP(pField.value); });
  aField.addEventListener('input', setCoefficients);
  vField.addEventListener('input', setCoefficients);
  for (const b of document.querySelectorAll('[data-preset]')) b.addEventListener('click', () => preset(b.dataset.preset));
  $('ex-overlay-add').addEventListener('click', () => { if (addOverlay($('ex-overlay-p').value)) $('ex-overlay-p').value = ''; });
  $('ex-overlay-p').addEventListener('keydown', (e) => { if (e.key === 'Enter' && addOverlay($('ex-overlay-p').value)) $('ex-overlay-p').value = ''; });
  $('ex-ref-euler').addEventListener('change', (e) => { state.refEuler = e.target.checked; legend(); redraw(); saveLink(); });
  $('ex-ref-second').addEventListener('change', (e) => { state.refSecond = e.target.checked; legend(); redraw(); saveLink(); });
  lambdaField.addEventListener('input', () => {
    if (computeSpectrum(lambdaField.value)) { state.example = null; state.matrix = ''; $('ex-example').value = ''; state.pick = -1; redraw(); saveLink(); }
  });
  const example = () => {
    const name = $('ex-example').value;
    if (!name) return;
    const n = Number($('ex-n').value);
    if (name !== 'oscillator' && !(Number.isInteger(n) && n >= 1 && n <= 2000)) { say('ex-n-msg', 'errN'); return; }
    say('ex-n-msg', '');
    const list = EXAMPLES[name](n).join(', ');
    if (computeSpectrum(list)) {
      state.example = { name, n: name === 'oscillator' ? 0 : n }; state.matrix = ''; state.pick = -1;
      lambdaField.value = list; redraw(); saveLink();
    }
  };
  $('ex-example').addEventListener('change', example);
  $('ex-n').addEventListener('input', example);
  $('matrix-go').addEventListener('click', () => {
    const text = $('matrix').value;
    const r = matrixEigenvalues(text);
    if (!r.ok) {
      say('matrix-note', '');
      if (r.error === 'empty') say('matrix-msg', 'errMatrixEmpty');
      else if (r.error === 'square') say('matrix-msg', 'errSquare', r.row, r.n, r.m);
      else if (r.error === 'entry') say('matrix-msg', 'errEntry', r.row, r.text);
      else if (r.error === 'large') say('matrix-msg', 'errLarge', r.row);
      else say('matrix-msg', 'errConverge');
      return;
    }
    say('matrix-msg', '');
    say('matrix-note', 'fromMatrix', r.n);
    if (computeSpectrum(r.lambdas)) {
      state.matrix = text; state.example = null; $('ex-example').value = ''; state.pick = -1;
      lambdaField.value = r.lambdas; redraw(); saveLink();
    }
  });
  hField.addEventListener('input', () => applyH(hField.value));
  hSlider.addEventListener('input', () => { const t = sliderH(); hField.value = t; applyH(t); });
  $('largest-button').addEventListener('click', () => { if (shown.spectrum && shown.spectrum.largest !== null) { hField.value = shown.spectrum.largest; applyH(shown.spectrum.largest); } });
  $('ex-time').addEventListener('input', () => {
    const v = $('ex-time').value.trim(), t = numberOf(v);
    if (v !== '' && !(t > 0 && Number.isFinite(t))) { say('t-msg', 'errT'); return; }
    say('t-msg', ''); state.t = v; solution(); saveLink();
  });
  $('ex-least').addEventListener('click', () => { state.pick = -1; solution(); redraw(); saveLink(); });
  $('ex-zoom-in').addEventListener('click', () => zoomAbout(cssW / 2, cssH / 2, 1.5));
  $('ex-zoom-out').addEventListener('click', () => zoomAbout(cssW / 2, cssH / 2, 1 / 1.5));
  $('ex-reset').addEventListener('click', () => { state.view = null; redraw(); saveLink(); });
  // Keys typed in the explorer stay there (the program takes the page's other keys).
  $('explorer-section').addEventListener('keydown', (e) => e.stopPropagation());
  new ResizeObserver(() => { resize(); draw(); }).observe(canvas);
  new ResizeObserver((entries) => {
    const r = entries[entries.length - 1].contentRect;
    solSize = [Math.round(r.width), Math.round(r.height)];
    solution();
  }).observe(solCanvas);
  new MutationObserver(applyTexts).observe(document.documentElement, { attributes: true, attributeFilter: ['lang'] });
  // The program's P: the explorer follows a P shown by the program.
  if (window.obravikPage && typeof window.obravikPage.showResult === 'function') {
    const show = window.obravikPage.showResult;
    window.obravikPage.showResult = (p, ranges) => {
      show(p, ranges);
      const r = parseP(p);
      if (r.ok && shown.spectrum && r.text !== shown.spectrum.p) setP(p, { fromProgram: true });
    };
  } else if (programP) {
    programP.addEventListener('input', () => { if (parseP(programP.value).ok) setP(programP.value, { fromProgram: true }); });
  }
  window.addEventListener('hashchange', () => { restore(); });
}

function restore() {
  started = false;
  messages.clear();
  Object.assign(state, JSON.parse(JSON.stringify(DEFAULTS)));
  for (const id of ['ex-p-msg', 'ex-a-msg', 'ex-v-msg', 'ex-overlay-msg', 'lambda-msg', 'matrix-msg', 'matrix-note', 'h-msg', 't-msg', 'view-msg', 'ex-n-msg', 'ex-preset-why']) say(id, '');
  aField.value = ''; vField.value = '';
  linkNotes = [];
  openLink();
  pField.value = state.p;
  hField.value = state.h;
  lambdaField.value = state.lambda;
  $('ex-time').value = state.t;
  $('ex-ref-euler').checked = state.refEuler;
  $('ex-ref-second').checked = state.refSecond;
  if (state.example) { $('ex-example').value = state.example.name; if (state.example.n) $('ex-n').value = String(state.example.n); }
  if (state.matrix) $('matrix').value = state.matrix;
  shown.curves = outlines(state.p);
  computeOverlays();
  resize();
  if (pendingWindow) { state.view = viewOfWindow(pendingWindow); pendingWindow = null; }
  computeSpectrum(state.lambda);
  applyH(state.h);
  started = true;
  for (const [id, key, ...args] of linkNotes) say(id, key, ...args);
  applyTexts();
  draw();
  saveLinkNow();
}

function start(module) {
  M = module;
  $('explorer-section').classList.remove('ex-waiting');
  shown.refCurves.euler = outlines('0', 512);
  shown.refCurves.second = outlines('0.5', 512);
  bind();
  restore();
  window.obravikExplorer = {
    state, shown, draw, zAt, windowOf: () => windowOf(view()),
    setP, applyH, computeSpectrum, saveLinkNow, spectrumOf, testH, solution, outlineCurves, coreOutlines, addOverlay, readoutAt, zoomAbout, linkOf, leastStable,
    ready: true,
  };
}

// The program's runtime: its exports are there once it has started; the
// explorer starts after the program's first frame, which it does not delay.
function afterFirstFrame(f) {
  const t0 = performance.now();
  const look = () => {
    const page = window.obravikPage;
    if (!page || page.firstFrame || performance.now() - t0 > 3000) f();
    else requestAnimationFrame(look);
  };
  look();
}
function whenReady() {
  const m = window.Module;
  if (m && m.calledRun && typeof m._explorer_spectrum === 'function') { afterFirstFrame(() => start(m)); return; }
  if (m && !m.calledRun) {
    const before = m.onRuntimeInitialized;
    m.onRuntimeInitialized = () => { if (before) before(); afterFirstFrame(() => start(m)); };
    return;
  }
  setTimeout(whenReady, 20);
}
whenReady();
