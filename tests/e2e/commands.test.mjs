// Browser test of the hook's answers (window.grooble.command, apps/web/WebHook): a failed
// command answers ok: false with the command's name before the reason, one that is no command
// says so without a name, and the shared pointer commands wait in the queue until the frames
// have played them. Environment as stage.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

let browser, page;
const consoleLines = [];

before(async () => {
  browser = await hook.launch();
  page = await hook.newPage(browser, consoleLines);
  await page.goto(hook.pageUrl('notap'));
  await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
});

after(async () => {
  fs.writeFileSync(path.join(hook.artifacts, 'commands-console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const { command } = hook.on(() => page);

test('bad commands are answered with their name and the reason', async () => {
  const cases = [
    [{}, 'a command is an object with one key, e.g. {"state": true}'],
    [{ tap: 'Canvas/Nowhere' }, 'tap: no active object at path "Canvas/Nowhere"'],
    [{ tap: 3 }, 'tap: expected a hierarchy path (text) or [x, y] in canvas units'],
    [{ drag: { from: [0, 0] } }, 'drag: expected {"from": path or [x, y], "to": path or [x, y]}'],
    [{ focus: 1 }, 'focus: expected true or false'],
    [{ point: [1, 2] }, 'point: expected a hierarchy path'],
    [{ tap: 'Canvas', busy: true }, 'tap: unexpected key "busy"'],
  ];
  for (const [cmd, error] of cases) {
    assert.deepEqual(await command(cmd), { ok: false, error }, JSON.stringify(cmd));
  }
  const unknown = await command({ jump: 1 });
  assert.equal(unknown.ok, false);
  assert.match(unknown.error, /^jump: unknown command \(.*\btap\b.*\bcompare_render\b.*\bclip\b.*\)$/);
});

test('the state and a queued tap', async () => {
  const s = await command({ state: true });
  assert.equal(s.ok, true);
  for (const key of ['time', 'frame', 'mixerFrame']) assert.equal(typeof s[key], 'number', key);
  assert.ok(Array.isArray(s.objects) && s.objects.length > 0, 'objects');
  assert.equal(typeof s.game.screen, 'string');
  // A tap is a press and a release, one a frame: queued now, played within a few frames.
  assert.deepEqual(await command({ tap_at: [5, 5] }), { ok: true });
  assert.deepEqual(await command({ busy: true }), { ok: true, busy: true });
  await page.waitForFunction(() => !window.grooble.command({ busy: true }).busy, null, { timeout: 5000 });
});
