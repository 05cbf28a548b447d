// The phone build's figures: download size, time to the first frame and frame time in headless
// chromium, beside the desktop build's frame time on the same machine.
//
//   node bench/web/page-bench.mjs [--page-dir build-web] [--desktop build/src/app/ironwake] [--seconds 20]
//
// Needs scripts/web.sh build (the page) and web/test's node packages (scripts/web.sh test installs
// them). The desktop run needs a display (xvfb-run -a -s "-screen 0 1280x720x24" …).
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, statSync, rmSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { browserArgs, findChromium, startPageServer } from '../../web/test/browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');
const require = createRequire(join(root, 'web', 'test', 'package.json'));
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const pageDir = resolve(option('--page-dir', join(root, 'build-web')));
const desktop = option('--desktop', join(root, 'build', 'src', 'app', 'ironwake'));
const seconds = Number(option('--seconds', '20'));
const chromiumPath = findChromium();

function sizes() {
  let raw = 0, gz = 0, wasm = 0, wasmGz = 0;
  for (const f of readdirSync(pageDir)) {
    if (!/^ironwake\.(html|js|wasm|data)$/.test(f)) continue;
    const bytes = readFileSync(join(pageDir, f));
    const z = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length; gz += z;
    if (f.endsWith('.wasm')) { wasm = bytes.length; wasmGz = z; }
  }
  return { raw, gz, wasm, wasmGz };
}

async function pageRun(base, words, metrics) {
  const dir = mkdtempSync(join(tmpdir(), 'iw-bench-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath, headless: true, ...metrics,
    args: browserArgs,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(`${base}/ironwake.html?args=${encodeURIComponent(words)}`);
    await page.waitForFunction(() => window.Module && Module.iwFirstFrameMs > 0, null, { timeout: 120000 });
    const firstFrameMs = await page.evaluate(() => Module.iwFirstFrameMs);
    const end = Date.now() + (seconds + 60) * 1000;
    let report = null;
    while (!report && Date.now() < end) {
      for (const l of lines) if (l.startsWith('{"game"')) report = JSON.parse(l);
      await new Promise((r) => setTimeout(r, 250));
    }
    return { firstFrameMs, report };
  } finally {
    await context.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

function desktopRun(words) {
  const data = mkdtempSync(join(tmpdir(), 'iw-bench-data-'));
  const r = spawnSync(desktop, [...words.split(' '), '--data-dir', data], { encoding: 'utf8' });
  rmSync(data, { recursive: true, force: true });
  const line = (r.stdout || '').split('\n').find((l) => l.startsWith('{'));
  return line ? JSON.parse(line) : null;
}

const frameMs = (report) => (report ? (1000 * seconds / report.frames).toFixed(1) : 'n/a');
const scenes = [
  ['ocean (free roaming)', `--game free --seed 1 --quit-after ${seconds} --report -`],
  ['battle, 3 against 2', `--game battle --enemies 3 --friends 2 --seed 1 --quit-after ${seconds} --report -`],
];
const phone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const desk = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };

const s = sizes();
console.log(`download: ${(s.raw / 1e6).toFixed(2)} MB (${(s.gz / 1e6).toFixed(2)} MB gzip); ` +
            `wasm ${(s.wasm / 1e6).toFixed(2)} MB (${(s.wasmGz / 1e6).toFixed(2)} MB gzip)`);
const { server, base } = await startPageServer(pageDir);
try {
  console.log('| scene | page, 915 × 412 × 2.625 | page, 1280 × 720 × 1 | desktop, 1280 × 720 | time to first frame (phone) |');
  console.log('|---|---|---|---|---|');
  for (const [name, words] of scenes) {
    const onPhone = await pageRun(base, words, phone);
    const onDesk = await pageRun(base, words, desk);
    const native = statSync(desktop, { throwIfNoEntry: false }) ? desktopRun(words) : null;
    console.log(`| ${name} | ${frameMs(onPhone.report)} ms | ${frameMs(onDesk.report)} ms | ${frameMs(native)} ms | ` +
                `${(onPhone.firstFrameMs / 1000).toFixed(2)} s |`);
  }
} finally {
  server.kill();
}
