// A small W3C WebDriver client over chromedriver and the Debian Chromium,
// and the child processes and servers of a browser test, stopped on every
// way out.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');

const children = new Set();
const servers = new Set();

// Each child leads a process group of its own: stopping it stops the browser
// it started too.
function stopAll() {
  for (const c of children) { try { process.kill(-c.pid, 'SIGTERM'); } catch (e) { /* gone */ } }
  children.clear();
  for (const s of servers) { try { s.close(); } catch (e) { /* closed */ } }
  servers.clear();
}
process.on('exit', stopAll);
for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(sig, () => { stopAll(); process.exit(130); });

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml' };

// Serves a directory of static files on a free port of 127.0.0.1 (or of
// another loopback address: host); delay(req) gives the milliseconds a
// response waits.
function serveDirectory(dir, { delay = () => 0, host = '127.0.0.1' } = {}) {
  return new Promise((resolve) => {
    const server = http.createServer(async (req, res) => {
      const ms = delay(req);
      if (ms > 0) await sleep(ms);
      const url = new URL(req.url, 'http://127.0.0.1');
      const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
      const file = path.join(dir, path.normalize(rel).replace(/^(\.\.[/\\])+/, ''));
      if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404); res.end(); return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(res);
    });
    servers.add(server);
    server.listen(0, host, () => resolve({ port: server.address().port, server }));
  });
}

async function request(base, method, url, body) {
  const res = await fetch(base + url, {
    method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json();
  if (!res.ok || (json.value && json.value.error)) {
    throw new Error(`${method} ${url}: ${json.value ? json.value.error + ': ' + json.value.message : res.status}`);
  }
  return json.value;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts chromedriver on a free port and a headless Chromium session.
// mobile: a phone's screen of width x height CSS pixels with touch; lang:
// the browser's language (its interface and the languages it asks pages
// for), as a user's browser set to it has.
async function startBrowser({ chromium = '/usr/bin/chromium', chromedriver = '/usr/bin/chromedriver', width = 1400, height = 900,
                              mobile = false, lang = null } = {}) {
  const port = await freePort();
  const driver = spawn(chromedriver, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'], detached: true });
  children.add(driver);
  driver.on('exit', () => children.delete(driver));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try { const s = await request(base, 'GET', '/status'); if (s.ready) break; } catch (e) { /* not yet */ }
    if (i > 100) throw new Error('chromedriver did not start');
    await sleep(100);
  }
  const caps = await request(base, 'POST', '/session', {
    capabilities: { alwaysMatch: { browserName: 'chrome', 'goog:chromeOptions': {
      binary: chromium,
      args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', `--window-size=${width},${height}`,
             '--autoplay-policy=no-user-gesture-required', ...(lang ? [`--lang=${lang}`, `--accept-lang=${lang}`] : [])],
      ...(lang ? { prefs: { 'intl.accept_languages': lang } } : {}),
      ...(mobile ? { mobileEmulation: { deviceMetrics: { width, height, pixelRatio: 3, touch: true } } } : {}),
    } } },
  });
  const session = `/session/${caps.sessionId}`;
  const b = {
    base, session,
    go: (url) => request(base, 'POST', `${session}/url`, { url }),
    run: (script, ...args) => request(base, 'POST', `${session}/execute/sync`, { script, args }),
    runAsync: (script, ...args) => request(base, 'POST', `${session}/execute/async`, { script, args }),
    find: async (css) => Object.values(await request(base, 'POST', `${session}/element`, { using: 'css selector', value: css }))[0],
    click: (el) => request(base, 'POST', `${session}/element/${el}/click`, {}),
    clear: (el) => request(base, 'POST', `${session}/element/${el}/clear`, {}),
    type: (el, text) => request(base, 'POST', `${session}/element/${el}/value`, { text }),
    screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await request(base, 'GET', `${session}/screenshot`), 'base64')),
    // Real key events: each chord is pressed and released in order.
    keys: (chord) => request(base, 'POST', `${session}/actions`, { actions: [{
      type: 'key', id: 'keyboard',
      actions: [...chord.map((k) => ({ type: 'keyDown', value: k })), ...chord.slice().reverse().map((k) => ({ type: 'keyUp', value: k }))],
    }] }),
    // Pointer actions of a mouse, and of touch fingers moving at once (one
    // list of actions for each finger).
    pointer: (actions, pointerType = 'mouse') => request(base, 'POST', `${session}/actions`, { actions: [{
      type: 'pointer', id: pointerType, parameters: { pointerType }, actions }] }),
    touch: (fingers) => request(base, 'POST', `${session}/actions`, { actions: fingers.map((actions, i) => ({
      type: 'pointer', id: `finger${i}`, parameters: { pointerType: 'touch' }, actions })) }),
    quit: async () => {
      try { await request(base, 'DELETE', session); } catch (e) { /* gone */ }
      try { process.kill(-driver.pid, 'SIGTERM'); } catch (e) { /* gone */ }
    },
  };
  return b;
}

// WebDriver's codes of the named keys.
const Key = { Shift: '\uE008', Enter: '\uE007', Escape: '\uE00C', Backspace: '\uE003', Control: '\uE009', Tab: '\uE004', F1: '\uE031',
              Up: '\uE013', Down: '\uE015', Left: '\uE012', Right: '\uE014' };

module.exports = { startBrowser, serveDirectory, freePort, stopAll, sleep, Key, children };
