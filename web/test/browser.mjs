// What the browser test and the page benchmark share: the page server and the headless chromium.
import { spawn, execFileSync } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// Software WebGL, and nothing of chromium's own that would reach the network.
export const browserArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
                            '--disable-component-update', '--disable-sync', '--no-first-run'];

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set CHROMIUM)');
}

// Serves the page folder on a free port; resolves with the server and the page's base address.
export function startPageServer(pageDir) {
  return new Promise((resolveUrl, reject) => {
    const server = spawn(process.execPath, [join(here, '..', 'serve.mjs'), '--root', pageDir, '--port', '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (chunk) => {
      const m = chunk.toString().match(/(http:\/\/[^\s]+)\/ironwake\.html/);
      if (m) resolveUrl({ server, base: m[1] });
    });
    server.on('exit', (code) => reject(new Error(`the page server stopped (${code})`)));
  });
}
