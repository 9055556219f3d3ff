// Browser test of damaged level packs, each on its own server over a copy of the site (so its
// files can be broken and mended): a pack that arrives damaged (an error page under its name)
// fails with "could not be downloaded" and Retry, and Retry gets the mended pack once the server
// has it, past the browser's disk cache (the packs are immutable for a year), as does a reload;
// a pack whose name matches but one of whose files has a changed byte fails the same way; an
// unreadable store is kept aside and the page says so. Environment as stage.test.mjs, plus
// GROOBLE_E2E_SITE (default build/web/site), the site that is copied.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as hook from './hook.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.GROOBLE_E2E_SITE || path.join(root, 'build/web/site'));
const kDamagedText = 'could not be downloaded (the download is damaged)';

let browser;
const consoleLines = [];
const servers = [];

before(async () => {
  browser = await hook.launch();
});

after(async () => {
  fs.writeFileSync(path.join(hook.artifacts, 'packs-console.txt'), consoleLines.join('\n') + '\n');
  for (const s of servers) {
    s.process.kill();
    fs.rmSync(s.dir, { recursive: true, force: true });
  }
  if (browser) await browser.close();
});

// web/serve.py over a fresh copy of the site; resolves with its address and folder.
async function serveCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grooble-packs-'));
  fs.cpSync(site, dir, { recursive: true });
  const child = spawn('python3', [path.join(root, 'web/serve.py'), '--root', dir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const server = { process: child, dir };
  servers.push(server);
  const firstLine = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.split('\n')[0]);
    });
    child.on('exit', (code) => reject(new Error('serve.py exited with ' + code)));
  });
  const port = /:(\d+)/.exec(firstLine);
  assert.ok(port, 'serve.py names its port: ' + firstLine);
  server.url = `http://127.0.0.1:${port[1]}/`;
  server.info = JSON.parse(fs.readFileSync(path.join(dir, 'build.json'), 'utf8'));
  return server;
}

async function openPage(context, url) {
  const page = await context.newPage();
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
  await page.goto(url + '?notap&nosw');
  await page.waitForFunction(() => window.grooble && window.grooble.marks.menuShown, null, { timeout: 60000 });
  return page;
}
const packState = (page, name) => page.evaluate((n) => window.grooble.packs()[n], name);
const waitPack = (page, name, want) =>
  page.waitForFunction(([n, w]) => window.grooble.packs()[n] === w, [name, want], { timeout: 30000 });
const objectText = (s, p) => (s.objects.find((o) => o.path === p) || {}).text;

// Opens the level of `pack` from the menu and waits for the wait overlay's failure message.
async function openAndSeeFailure(page, pack) {
  await hook.waitFor(page, 'the menu', (s) => s.game.screen === 'menu');
  await hook.click(page, 'Canvas/Menu/ModeList/Content/Mode_' + pack);
  const s = await hook.waitFor(page, 'the failure on the wait overlay', (s) => (objectText(s, 'ContentWait/Status') || '').includes('could not'));
  assert.ok(s.objects.some((o) => o.path === 'ContentWait/BtnRetry'), 'Retry is offered');
  return objectText(s, 'ContentWait/Status');
}
const waitStage = (page) => hook.waitFor(page, 'the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0, 30000);

test('a damaged download is mended by Retry and by a reload once the server has the pack', async (t) => {
  const server = await serveCopy();
  const [first, second] = server.info.packs;
  const file = (p) => path.join(server.dir, p.file);
  const good = new Map([first, second].map((p) => [p.name, fs.readFileSync(file(p))]));
  const damage = (p) => fs.writeFileSync(file(p), '<html><body>502 Bad Gateway</body></html>\n');
  const mend = (p) => fs.writeFileSync(file(p), good.get(p.name));
  damage(first);
  damage(second);
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  try {
    const page = await openPage(context, server.url);
    await t.test('the damaged packs fail, with the message and Retry', async () => {
      await waitPack(page, first.name, 'failed');
      await waitPack(page, second.name, 'failed');
      const text = await openAndSeeFailure(page, first.name);
      assert.ok(text.includes(kDamagedText), text);
    });
    await t.test('Retry after the server is mended opens the level', async () => {
      mend(first);
      await hook.click(page, 'ContentWait/BtnRetry');
      await waitStage(page);
      assert.equal(await packState(page, first.name), 'ready');
    });
    await t.test('a reload after the server is mended gets the pack', async () => {
      mend(second);
      await page.reload();
      await page.waitForFunction(() => window.grooble && window.grooble.marks.menuShown, null, { timeout: 60000 });
      await waitPack(page, second.name, 'ready');
    });
    await page.close();
  } finally {
    await context.close();
  }
});

// One byte changed inside a file of the first level's pack; the pack is renamed after its new
// hash (build.json follows), so only the game's own file check can see it.
function changeOneByte(server, pack, pick) {
  const bytes = fs.readFileSync(path.join(server.dir, pack.file));
  const indexSize = bytes.readUInt32LE(4);
  const index = JSON.parse(bytes.subarray(8, 8 + indexSize).toString('utf8'));
  let offset = 8 + indexSize;
  let target = null;
  for (const entry of index) {
    if (!target && pick(entry.path)) target = { offset, size: entry.size, path: entry.path };
    offset += entry.size;
  }
  assert.ok(target, 'the pack has such a file');
  bytes[target.offset + Math.floor(target.size / 2)] ^= 0x20;
  const name = pack.file.replace(/\.[0-9a-f]{12}\.pack$/, '.' + crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12) + '.pack');
  fs.writeFileSync(path.join(server.dir, name), bytes);
  const info = JSON.parse(fs.readFileSync(path.join(server.dir, 'build.json'), 'utf8'));
  info.packs.find((p) => p.name === pack.name).file = name;
  info.precache = info.precache.map((f) => (f === pack.file ? name : f));
  fs.writeFileSync(path.join(server.dir, 'build.json'), JSON.stringify(info));
  return target.path;
}

test('a changed byte inside a pack fails it like a damaged download', async (t) => {
  const cases = [
    { what: 'an atlas description (JSON)', pick: (p) => /^atlases\/.*\.json$/.test(p) },
    { what: 'an atlas picture (PNG)', pick: (p) => /^atlases\/.*\.png$/.test(p) },
    { what: 'the level theme (OGG)', pick: (p) => /^Sounds\/Theme_.*\.ogg$/.test(p) },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const server = await serveCopy();
      const pack = server.info.packs[0];
      const changed = changeOneByte(server, pack, c.pick);
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      try {
        const page = await openPage(context, server.url);
        await waitPack(page, pack.name, 'failed');
        const text = await openAndSeeFailure(page, pack.name);
        assert.ok(text.includes(kDamagedText), `${changed}: ${text}`);
        await page.close();
      } finally {
        await context.close();
      }
    });
  }
});

test('an unreadable store is kept aside and the page says so', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  try {
    await context.addInitScript(() => {
      if (!sessionStorage.getItem('broken')) {
        sessionStorage.setItem('broken', '1');
        localStorage.setItem('grooble.prefs', '{"levels": [1, 2');
      }
    });
    const page = await context.newPage();
    page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
    await page.goto(hook.pageUrl('notap'));
    await page.waitForFunction(() => !document.getElementById('notice').classList.contains('hidden'), null, { timeout: 30000 });
    assert.match(await page.textContent('#notice'), /saved progress could not be read/i);
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('grooble.prefs.corrupt-'))
      .map((k) => localStorage.getItem(k)));
    assert.deepEqual(kept, ['{"levels": [1, 2']);
  } finally {
    await context.close();
  }
});
