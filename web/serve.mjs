// Serves the phone build's folder: node web/serve.mjs --root build-web [--host 127.0.0.1] [--port 8080]
// The right MIME types matter: browsers compile .wasm while it downloads only when it is
// served as application/wasm.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = resolve(option('--root', 'build-web'));
const host = option('--host', '127.0.0.1');
const port = Number(option('--port', '8080'));
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve: --port takes a port number, not ${option('--port')}`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
};

const server = createServer((req, res) => {
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400).end('bad address');
    return;
  }
  if (path === '/') path = '/ironwake.html';
  // Only files under the root, whatever the address says.
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    res.writeHead(403).end('outside the page folder');
    return;
  }
  let info;
  try {
    info = statSync(file);
  } catch {
    info = null;
  }
  if (!info || !info.isFile()) {
    res.writeHead(404).end('not found');
    return;
  }
  res.writeHead(200, {
    'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Content-Length': info.size,
    'Cache-Control': 'no-cache',
  });
  createReadStream(file).pipe(res);
});
server.listen(port, host, () => {
  const a = server.address();
  console.log(`serve: http://${a.address}:${a.port}/ironwake.html`);
});
