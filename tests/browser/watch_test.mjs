// The browser test of `battlefx view --watch`: the command serves the page of ac_0 on a scratch
// copy of a scene; the page, open in the system's Chromium, shows the new duration by itself
// once the scene is saved with a longer Attack, keeping its time and scroll position; a broken
// save shows its error over the last good run, and the next good save clears it; the server
// ends on SIGINT, sent to its process id, with exit code 0.
//
//   node tests/browser/watch_test.mjs --tool build/battlefx --out build/tests/browser
//
// Every step has a time limit, the page talks to 127.0.0.1 only, and the server is stopped by
// the test whatever happens. Exits 0 when every check passes, 1 when one fails, and 77
// (skipped) when Chromium or playwright-core is missing or the command has no --watch.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { check, chromium, endAfter, fail, finish, launchOptions, option, within } from "./harness.mjs";

const tool = path.resolve(option("--tool", "build/battlefx"));
const out = path.resolve(option("--out", "build/tests/browser"));
const data = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "data");

// The scratch scene: the skeleton scene of the tests, with its skeleton files beside it.
const dir = path.join(out, "watch");
fs.rmSync(dir, { recursive: true, force: true });
fs.mkdirSync(dir, { recursive: true });
fs.cpSync(path.join(data, "skeletons"), path.join(dir, "skeletons"), { recursive: true });
const original = fs.readFileSync(path.join(data, "skeleton_scene.json"), "utf8");
const scene = path.join(dir, "scene.json");
fs.writeFileSync(scene, original);
// Saves the scene as an editor does: a new file renamed over the old one.
function save(text) {
  fs.writeFileSync(scene + ".tmp", text);
  fs.renameSync(scene + ".tmp", scene);
}
// The hero's Attack made longer: ac_0 returns 3.3 s instead of 1.5 s.
const longer = original.replace('"Hurt": {"duration": 0.25}', '"Hurt": {"duration": 0.25}, "Attack": {"duration": 3}');

const server = spawn(tool, ["view", "ac_0", scene, "--watch", "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
let said = "", complaints = "";
server.stdout.on("data", (d) => { said += d; });
server.stderr.on("data", (d) => { complaints += d; });
const exited = new Promise((resolve) => server.on("exit", (code, signal) => resolve({ code, signal })));
let browser = null;
function stopServer() {
  if (server.exitCode === null && server.signalCode === null) server.kill("SIGKILL");
}
endAfter(100, stopServer);

try {
  const address = await within(10000, async () => {
    const m = /watching .*: (http:\/\/127\.0\.0\.1:\d+\/)\n/.exec(said);
    return m ? m[1] : server.exitCode !== null ? "exited" : null;
  });
  if (address === "exited" && /without cpp-httplib/.test(complaints)) {
    console.log("skipped: this battlefx was built without cpp-httplib");
    process.exit(77);
  }
  if (!address || address === "exited") throw new Error("no address printed: " + said + complaints);

  browser = await chromium.launch(launchOptions);
  const page = await browser.newPage({ viewport: { width: 1600, height: 700 } });
  page.setDefaultTimeout(10000);
  const requested = [];
  page.on("request", (r) => requested.push(r.url()));
  const facts = () => page.locator("#facts").textContent();
  const overlay = page.locator("#battlefx-watch-error");

  await page.goto(address + "#t=0.5");
  check(/returns 1\.5 s/.test(await facts()), "the first run's duration", await facts());
  await page.evaluate(() => { window.scrollTo(0, 200); window.sameLoad = true; });
  const scrolled = await page.evaluate(() => window.scrollY);

  save(longer);
  const reloaded = await within(5000, async () =>
    (await page.evaluate(() => !window.sameLoad).catch(() => false)) && /returns 3\.3 s/.test(await facts().catch(() => "")));
  check(reloaded, "the page shows the new duration by itself", await facts());
  check(/^#t=0\.5\b/.test(await page.evaluate(() => location.hash)), "the address keeps its time",
        await page.evaluate(() => location.hash));
  const t = await page.evaluate(() => window.battlefx.time());
  check(Math.abs(t - 0.5) < 0.05, "the page keeps its time", t);
  const y = await within(2000, () => page.evaluate((want) => Math.abs(window.scrollY - want) < 2, scrolled));
  check(y, "the page keeps its scroll position", await page.evaluate(() => window.scrollY) + " for " + scrolled);

  fs.writeFileSync(scene, longer.slice(0, longer.length / 2));
  const shown = await within(5000, () => overlay.isVisible());
  check(shown, "a broken save shows its error over the page");
  const text = shown ? await overlay.textContent() : "";
  check(text.includes(scene) && text.includes("not valid JSON"), "the error names the file and the reason", text);
  check(/returns 3\.3 s/.test(await facts()), "the last good run stays beneath the error", await facts());
  await page.setViewportSize({ width: 1600, height: 1000 });
  await page.screenshot({ path: path.join(out, "watch-error-1600.png") });
  await page.setViewportSize({ width: 390, height: 844 });
  await page.screenshot({ path: path.join(out, "watch-error-390.png") });
  await page.setViewportSize({ width: 1600, height: 700 });
  // Opened again while the scene is broken, the page shows the error at once.
  await page.reload();
  check(await within(5000, () => overlay.isVisible()), "a page opened while the scene is broken shows the error");

  save(original);
  const cleared = await within(5000, async () =>
    !(await overlay.isVisible().catch(() => true)) && /returns 1\.5 s/.test(await facts().catch(() => "")));
  check(cleared, "the next good save clears the error and shows its run", await facts());

  check(requested.every((u) => u.startsWith(address)), "the page asks only its server",
        requested.filter((u) => !u.startsWith(address)).join(" "));

  // Past the bound of pages that follow one watch, a page opened says it no longer follows the
  // saves, and is still served. The page above holds one of the 32 streams, once the streams
  // of the loads before it have been given up (within three seconds).
  await new Promise((r) => setTimeout(r, 3500));
  const held = [];
  for (let i = 0; i < 31; i++)
    held.push(await new Promise((resolve, reject) => {
      const request = http.get(address + "events?run=1", (res) => resolve({ request, status: res.statusCode }));
      request.on("error", reject);
      request.setTimeout(5000, () => request.destroy(new Error("no answer from /events")));
    }));
  check(held.every((h) => h.status === 200), "31 more pages follow the watch", held.map((h) => h.status).join(" "));
  const extra = await browser.newPage({ viewport: { width: 1600, height: 700 } });
  await extra.goto(address);
  const refused = extra.locator("#battlefx-watch-error");
  check(await within(5000, () => refused.isVisible()), "a page past the bound says so");
  check(/no longer follows the saves/.test(await refused.textContent().catch(() => "")),
        "it says it no longer follows the saves", await refused.textContent().catch(() => ""));
  check(/returns 1\.5 s/.test(await extra.locator("#facts").textContent()), "and shows the run all the same");
  await extra.close();
  for (const h of held) h.request.destroy();

  // The page of --against lists the changes from the other scene; clicking one scrubs to it.
  fs.writeFileSync(path.join(dir, "longer.json"), longer);
  const changesPage = path.join(dir, "changes.html");
  execFileSync(tool, ["view", "ac_0", path.join(dir, "longer.json"), "--against", scene, "-o", changesPage],
               { timeout: 20000, stdio: "ignore" });
  const want = JSON.parse(/<script type="application\/json" id="battlefx-changes">([\s\S]*?)<\/script>/
    .exec(fs.readFileSync(changesPage, "utf8"))[1]).diff.changes;
  await page.goto(pathToFileURL(changesPage).href);
  const items = page.locator("#changes-panel li");
  check(want.length > 1 && (await items.count()) === want.length, "the panel lists every change",
        (await items.count()) + " of " + want.length);
  check(/^Changes from .*scene\.json \(\d+\)$/.test(await page.locator("#changes-panel h2").textContent()),
        "the panel names the other scene", await page.locator("#changes-panel h2").textContent());
  const at = want.findIndex((c) => c.kind === "moved");
  await items.nth(at).click();
  const scrubbed = await page.evaluate(() => window.battlefx.time());
  check(Math.abs(scrubbed - want[at].after) < 0.02, "clicking a change scrubs to its time", scrubbed + " for " + want[at].after);
  await page.setViewportSize({ width: 1600, height: 1000 });
  await page.screenshot({ path: path.join(out, "against-1600.png") });
  await page.setViewportSize({ width: 390, height: 844 });
  await page.screenshot({ path: path.join(out, "against-390.png") });

  await browser.close();
  browser = null;

  server.kill("SIGINT");
  const end = await Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 5000))]);
  check(end && end.code === 0, "the server ends cleanly on SIGINT", JSON.stringify(end));
  check(/stopped watching/.test(said), "the server says it stopped", said);
  check(!/Assertion|terminate|Segmentation/.test(complaints), "nothing crashed on the way", complaints);
} catch (e) {
  fail(e && e.stack ? e.stack : e);
} finally {
  if (browser) await browser.close().catch(() => {});
  stopServer();
}
process.exit(finish());
