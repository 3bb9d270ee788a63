// The page's texts, one table per language.  Every part of the page takes
// its words from here: an element with data-t="name" gets the text of that
// name, one with data-t-title, data-t-aria-label or data-t-alt that attribute.
// A text may hold {name} places that the caller fills in.  The program on the
// canvas speaks the page's language from its own message catalogues (po/),
// and its messages to the page come in every language.  The names of keys
// (Esc, Enter, PgDn, ...) are the same in every language.

export const languages = ['pl', 'en'];

export const texts = {
  pl: {
    'page.title': 'OBRAVIK — obszary stabilności absolutnej metod Rungego-Kutty',
    'page.loading': 'Wczytywanie programu…',
    'page.noscript': 'OBRAVIK działa w przeglądarce z włączonym JavaScriptem.',
    'page.failed': 'Nie udało się uruchomić programu: {reason}',
    'screen.label': 'Ekran programu OBRAVIK (przyjmuje klawisze)',
    'p.label': 'P = a*v',
    'p.slider': 'P na suwaku',
    'p.bad': 'Zła wartość P „{text}”: {reason}.',
    'p.reason.magnitude': 'moduł większy niż 1e35',
    'p.reason.exponent': 'wykładnik 4999 lub większy',
    'p.reason.nan': 'to nie jest liczba',
    'p.reason.width': 'nie mieści się w polu 16 znaków z 6 miejscami po przecinku',
    'p.reason.empty': 'pusta wartość (P to liczba, np. 0.3)',
    'p.bad.whole': '{message}',
    'link.text': 'link do P = {p}',
    'link.bad': 'Zły link: {reason}. Program działa jak bez niego.',
    'link.reason.encoding': 'niepoprawne kodowanie „%” w „{part}”',
    'link.reason.long': 'wartość #{name} jest dłuższa niż {max} bajtów',
    'link.reason.p': 'zła wartość #p „{text}” ({reason})',
    'link.reason.p.whole': '#p: {message}',
    'link.reason.keys': '#keys: {detail}',
    'ranges.title': 'ZAKRESY',
    'printout.title': 'Wydruk',
    'printout.png': 'strona wydruku (PNG)',
    'printout.prn': 'strumień drukarki (.prn)',
    'printout.alt': 'Strona wydruku',
    'ended.text': 'Program OBRAVIK zakończył pracę.',
    'ended.code': 'Program OBRAVIK zakończył pracę (kod {code}).',
    'ended.restart': 'Uruchom ponownie',
    'pad.label': 'Klawisze programu',
    'pad.ctrlBksp': 'Ctrl+⌫',
    'pad.ctrlBksp.title': 'Ctrl+Backspace: czyści pole',
    'pad.left': '← (w lewo)',
    'pad.up': '↑ (w górę)',
    'pad.down': '↓ (w dół)',
    'pad.right': '→ (w prawo)',
    'pad.yes': 'T',
    'pad.yes.title': 'T: Tak w pytaniu o koniec',
    'lang.label': 'Język strony',
    'about.title': 'O programie',
    'about.body': 'Dwuetapowa jawna metoda Rungego-Kutty z parametrami a i v liczy krok h tak:\n' +
      'k₁ = f(t, y),  k₂ = f(t + a·h, y + a·h·k₁),  yₙ₊₁ = yₙ + h·((1 − v)·k₁ + v·k₂).\n' +
      'Dla równania y′ = λy daje yₙ₊₁ = R(z)·yₙ, gdzie z = hλ i R(z) = 1 + z + P·z², P = a·v. ' +
      'Metoda jest absolutnie stabilna dla z, w których |R(z)| ≤ 1: program rysuje brzeg tego obszaru ' +
      'i podaje jego zakresy na osiach.',
    'about.keys': 'Ekran programu przyjmuje klawisze, gdy jest zaznaczony (kliknij go): Enter — start i wybór, ' +
      'strzałki — ruch w menu, Esc — powrót, F1 — pomoc, PgUp/PgDn — strony pomocy, ' +
      'Ctrl+Backspace — czyści pole P, D — druk ekranu wyniku, N — nowe dane. ' +
      'Tab przechodzi do pola P; Enter lub Esc w polu wraca do ekranu. Program mówi językiem strony ' +
      '(przełącznik PL/EN poniżej) i po zmianie zostaje tam, gdzie był.',
  },
  en: {
    'page.title': 'OBRAVIK — absolute stability regions of Runge–Kutta methods',
    'page.loading': 'Loading the program…',
    'page.noscript': 'OBRAVIK runs in a browser with JavaScript turned on.',
    'page.failed': 'The program could not start: {reason}',
    'screen.label': 'The screen of OBRAVIK (takes keys)',
    'p.label': 'P = a*v',
    'p.slider': 'P on a slider',
    'p.bad': 'Bad value of P "{text}": {reason}.',
    'p.reason.magnitude': 'magnitude above 1e35',
    'p.reason.exponent': 'exponent of 4999 or more',
    'p.reason.nan': 'not a number',
    'p.reason.width': 'does not fit a field of 16 characters with 6 decimals',
    'p.reason.empty': 'empty (a P is a number such as 0.3)',
    'p.bad.whole': '{message}',
    'link.text': 'link to P = {p}',
    'link.bad': 'Bad link: {reason}. The program runs as without it.',
    'link.reason.encoding': 'a malformed "%" encoding in "{part}"',
    'link.reason.long': 'the value of #{name} is longer than {max} bytes',
    'link.reason.p': 'bad value of #p "{text}" ({reason})',
    'link.reason.p.whole': '#p: {message}',
    'link.reason.keys': '#keys: {detail}',
    'ranges.title': 'RANGES',
    'printout.title': 'Printout',
    'printout.png': 'the printed page (PNG)',
    'printout.prn': 'the printer stream (.prn)',
    'printout.alt': 'The printed page',
    'ended.text': 'OBRAVIK has ended.',
    'ended.code': 'OBRAVIK has ended (status {code}).',
    'ended.restart': 'Start again',
    'pad.label': 'The program\'s keys',
    'pad.ctrlBksp': 'Ctrl+⌫',
    'pad.ctrlBksp.title': 'Ctrl+Backspace: clears the field',
    'pad.left': '← (Left)',
    'pad.up': '↑ (Up)',
    'pad.down': '↓ (Down)',
    'pad.right': '→ (Right)',
    'pad.yes': 'Y',
    'pad.yes.title': 'Y: Yes to the end question',
    'lang.label': 'Language of the page',
    'about.title': 'About',
    'about.body': 'A two-stage explicit Runge–Kutta method with parameters a and v takes a step h as\n' +
      'k₁ = f(t, y),  k₂ = f(t + a·h, y + a·h·k₁),  yₙ₊₁ = yₙ + h·((1 − v)·k₁ + v·k₂).\n' +
      'On y′ = λy it gives yₙ₊₁ = R(z)·yₙ, where z = hλ and R(z) = 1 + z + P·z², P = a·v. ' +
      'The method is absolutely stable for the z where |R(z)| ≤ 1: the program draws the boundary of that ' +
      'region and gives its ranges on the axes.',
    'about.keys': 'The program\'s screen takes keys while it has the focus (click it): Enter — start and choose, ' +
      'arrows — move in the menu, Esc — back, F1 — help, PgUp/PgDn — pages of the help, ' +
      'Ctrl+Backspace — clears the field of P, D — prints the result screen, N — new data. ' +
      'Tab moves to the field of P; Enter or Esc in the field returns to the screen. The program speaks the ' +
      'page\'s language (the PL/EN switch below) and stays where it was when it changes.',
  },
};

// The language of the page: the link's (#lang=), else the browser's first
// one that the page has, else English.
export function pickLanguage(fromLink, browserLanguages) {
  if (languages.includes(fromLink)) return fromLink;
  for (const l of browserLanguages || []) {
    const base = String(l).toLowerCase().split('-')[0];
    if (languages.includes(base)) return base;
  }
  return 'en';
}

// The text of name in lang with its places filled in (a missing one falls
// back to Polish, then to the name itself).  A value is a text, another
// text of the table ({name, fill}) said in lang too, or a text in every
// language ({pl, en}).
export function text(lang, name, fill = {}) {
  const t = (texts[lang] && texts[lang][name]) || texts.pl[name] || name;
  const value = (v) => {
    if (v === null || typeof v !== 'object') return String(v);
    if ('name' in v) return text(lang, v.name, v.fill);
    return String(v[lang] ?? v.pl ?? Object.values(v)[0] ?? '');
  };
  return t.replace(/\{(\w+)\}/g, (m, k) => (k in fill ? value(fill[k]) : m));
}
