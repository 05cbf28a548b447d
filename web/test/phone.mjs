// The phone build in a real browser: headless chromium with a phone's metrics and touch screen.
//
//   node phone.mjs --page-dir build-web [--shots DIR]
//
// 1. A fresh profile: the page with --dump-prefs shows what the store holds before any play.
// 2. Free roaming with the game's own report: touches on the throttle, the yoke and the look pad
//    (through the DevTools protocol, as a phone's touch screen sends them); the report must show the
//    vehicle moving and turning. Screenshots before and after.
// 3. The browser is closed and started again on the same profile folder: --dump-prefs must show
//    what the game stored in step 2 (the store lives in the browser's IndexedDB).
// Exits 0 when every check holds; prints what failed otherwise.
import { chromium } from 'playwright-core';
import { browserArgs, findChromium, startPageServer } from './browser.mjs';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const pageDir = resolve(option('--page-dir', 'build-web'));
const shots = resolve(option('--shots', join(pageDir, 'web-test')));
mkdirSync(shots, { recursive: true });

// A phone held in landscape: 915 × 412 CSS pixels at 2.625 device pixels each.
const phone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const playSeconds = Number(process.env.IRONWAKE_WEB_TEST_SECONDS || 24);



const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// One browser start on the profile folder; `visit` gets the page and the DevTools session.
async function withBrowser(profileDir, visit) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: findChromium(), headless: true, args: browserArgs, ...phone,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return await visit(page, cdp);
  } finally {
    await context.close();
  }
}

// Console lines of the game, and a wait for the first that parses as a JSON object.
function collectConsole(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  return {
    lines,
    async json(timeoutMs, key) {
      const end = Date.now() + timeoutMs;
      while (Date.now() < end) {
        for (const l of lines) {
          if (!l.startsWith('{')) continue;
          try {
            const v = JSON.parse(l);
            if (!key || key in v) return v;
          } catch { /* not JSON */ }
        }
        if (lines.some((l) => l.startsWith('pageerror'))) break;
        await new Promise((r) => setTimeout(r, 250));
      }
      return null;
    },
  };
}

async function dumpPrefs(base, profileDir, name) {
  return withBrowser(profileDir, async (page) => {
    const out = collectConsole(page);
    await page.goto(`${base}/ironwake.html?args=${encodeURIComponent('--dump-prefs')}`);
    const prefs = await out.json(60000);
    if (!prefs) console.log(out.lines.slice(-10).join('\n'));
    console.log(`${name}: ${prefs ? Object.keys(prefs).length : 'no'} stored keys`);
    return prefs;
  });
}

// Touches in CSS pixels of the page; `fingers` maps a finger id to its point.
async function touch(cdp, type, fingers) {
  const touchPoints = Object.entries(fingers).map(([id, [x, y]]) => ({ x, y, id: Number(id), radiusX: 8, radiusY: 8, force: 1 }));
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
}

async function drag(cdp, held, id, from, to, steps) {
  const fingers = { ...held, [id]: from };
  await touch(cdp, 'touchStart', fingers);
  for (let i = 1; i <= steps; ++i) {
    fingers[id] = [from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps];
    await touch(cdp, 'touchMove', fingers);
    await new Promise((r) => setTimeout(r, 120));
  }
  return fingers;
}

async function play(base, profileDir) {
  return withBrowser(profileDir, async (page, cdp) => {
    const out = collectConsole(page);
    const words = `--game free --seed 3 --quit-after ${playSeconds} --report -`;
    await page.goto(`${base}/ironwake.html?args=${encodeURIComponent(words)}`);
    await page.waitForFunction(() => document.getElementById('status').style.display === 'none', null, { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 3000));
    await page.screenshot({ path: join(shots, 'ocean-start.png') });
    const { width: w, height: h } = phone.viewport;
    // The throttle lever at the right edge: full ahead, then let go (the lever stays).
    let fingers = await drag(cdp, {}, 1, [w * 0.94, h * 0.76], [w * 0.94, h * 0.62], 6);
    await touch(cdp, 'touchEnd', {});
    // The yoke at the bottom left: hard to starboard and held, while a second finger looks around.
    fingers = await drag(cdp, {}, 2, [w * 0.10, h * 0.79], [w * 0.17, h * 0.79], 6);
    fingers = await drag(cdp, fingers, 3, [w * 0.50, h * 0.45], [w * 0.58, h * 0.45], 6);
    // Chromium's touchEnd lifts the fingers it lists: only the look finger, the yoke stays held.
    await touch(cdp, 'touchEnd', { 3: fingers[3] });
    delete fingers[3];
    await new Promise((r) => setTimeout(r, 1000 * playSeconds * 0.4));
    await page.screenshot({ path: join(shots, 'ocean-turning.png') });
    const report = await out.json(1000 * playSeconds * 2, 'gameSeconds');
    await touch(cdp, 'touchEnd', {});
    if (!report) console.log(out.lines.slice(-15).join('\n'));
    // The store asks the page to copy it to IndexedDB after each commit; wait for one copy.
    await page.waitForFunction(() => (window.Module && Module.iwProfileSyncs > 0), null, { timeout: 20000 }).catch(() => {});
    return report;
  });
}

const profileDir = mkdtempSync(join(tmpdir(), 'ironwake-web-'));
let server;
try {
  const started = await startPageServer(pageDir);
  server = started.server;
  const before = await dumpPrefs(started.base, profileDir, 'fresh profile');
  check(before !== null, 'the page starts and prints the fresh profile (--dump-prefs)');

  const report = await play(started.base, profileDir);
  check(report !== null, 'free roaming in the page writes the game\'s report');
  if (report) {
    const v = report.vehicle || {};
    console.log(`report: ${report.frames} frames, ${report.gameSeconds.toFixed(1)} game s, render p50 ` +
                `${report.renderMs ? report.renderMs.p50 : '?'} ms, distance ${v.distance} m, heading change ${v.headingChangeDegrees}°`);
    check(report.game === 'free', 'the game is free roaming');
    check(v.distance > 5, `the vehicle moved (${v.distance} m)`);
    check(Math.abs(v.headingChangeDegrees) > 5, `the vehicle turned (${v.headingChangeDegrees}°)`);
  }

  const after = await dumpPrefs(started.base, profileDir, 'after a reload');
  check(after !== null && Object.keys(after).length > Object.keys(before || {}).length,
        'the profile written while playing is there after the browser restarts');
} catch (e) {
  check(false, `the browser test ran (${e.message})`);
} finally {
  if (server) server.kill();
  rmSync(profileDir, { recursive: true, force: true });
}
console.log(failures.length ? `web test: ${failures.length} check(s) failed` : `web test: all checks passed; screenshots in ${shots}`);
process.exit(failures.length ? 1 : 0);
