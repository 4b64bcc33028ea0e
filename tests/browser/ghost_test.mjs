// The browser test of the earlier run drawn under the current one (`battlefx view NAME B.json
// --against A.json`): in the demo scene made to strike 0.4 s later, the foe's Hurt has its ghost
// at the old time in its row beside the bar at the new one, outlined with its shift; hovering
// either tells the change as the panel does; "show earlier run" hides the ghost and the address
// keeps that through scrubbing, zooming and a reload; a panel line scrubs to its change and
// points at its mark. With the foe's group of effects and numbers folded, the ghosts of its moved
// marks are in the group's summary lane at their old times; a panel line of a change there unfolds
// the group (the address says so) and points at the mark; hiding a kind hides its ghosts; an
// address with groups, a filter and the hidden ghost opens all three. With --watch, a save of the
// earlier scene moves the ghost, and the page keeps its time, its scroll position and the hidden
// ghost.
//
//   node tests/browser/ghost_test.mjs --tool build/battlefx --out build/tests/browser
//
// Every step has a time limit, the served page talks to 127.0.0.1 only, and the server is
// stopped by its process id whatever happens. Exits 0 when every check passes, 1 when one fails,
// and 77 (skipped) when Chromium or playwright-core is missing.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { check, chromium, endAfter, fail, finish, launchOptions, option, within } from "./harness.mjs";

const tool = path.resolve(option("--tool", "build/battlefx"));
const out = path.resolve(option("--out", "build/tests/browser"));
const near = (a, b, eps) => typeof a === "number" && Math.abs(a - b) <= eps;

// The scenes: the demo scene, whose hero strikes 0.5 s into its Attack (started at 0.1), and the
// same with the strike at 0.9 s: the foe's Hurt and its loss of HP go from 0.6 to 1.0 s.
const dir = path.join(out, "ghost");
fs.rmSync(dir, { recursive: true, force: true });
fs.mkdirSync(dir, { recursive: true });
const demo = JSON.parse(execFileSync(tool, ["scene", "--demo"], { timeout: 20000 }).toString());
const strikingAt = (hurt) => {
  const s = structuredClone(demo);
  s.units.hero.animations.Attack.events.hurt = hurt;
  return JSON.stringify(s, null, 1);
};
const earlier = path.join(dir, "earlier.json"), later = path.join(dir, "later.json");
fs.writeFileSync(earlier, strikingAt(0.5));
fs.writeFileSync(later, strikingAt(0.9));
const ghostPage = path.join(dir, "ghost.html");
execFileSync(tool, ["view", "ac_0", later, "--against", earlier, "-o", ghostPage], { timeout: 20000, stdio: "ignore" });

let browser = null, server = null;
function stopServer() {
  if (server && server.exitCode === null && server.signalCode === null) server.kill("SIGKILL");
}
endAfter(100, stopServer);

// Where the page draws the foe's Hurt: its ghost, its mark in this run, its outline and badge.
const hurt = () => {
  const G = JSON.parse(document.getElementById("battlefx-ghost").textContent);
  const was = G.marks.find((m) => m.cls === "anim" && m.lane === "foe");
  if (!was) return null;
  const ghost = document.querySelector('#ghost .ghost-mark[data-record="' + was.record + '"]');
  const now = document.querySelector('#marks .mark[data-record="' + was.match + '"]');
  const outline = document.querySelector('#ghost-changes .change-outline:not(.of-earlier)[data-record~="' + was.match + '"]');
  const change = outline ? outline.dataset.change.split(" ")[0] : null;
  const badge = change !== null ? document.querySelector('#ghost-changes .change-badge[data-change="' + change + '"]') : null;
  const box = (n) => {
    const r = n && n.querySelector("rect");
    return r ? { x: +r.getAttribute("x"), y: +r.getAttribute("y") } : null;
  };
  return { record: was.record, match: was.match, ghostT: ghost ? +ghost.dataset.t : null, nowT: now ? +now.dataset.t : null,
    ghost: box(ghost), now: box(now), change: change, badge: badge ? badge.textContent : null,
    focused: outline ? outline.classList.contains("focused") : null, zoom: window.battlefx.zoom() };
};

// The ghosts of the foe's group whose marks moved, where each is drawn, the outline of its mark
// in this run, and the lanes: the group's summary and each lane drawn.
const grouped = () => {
  const B = window.battlefx;
  const G = JSON.parse(document.getElementById("battlefx-ghost").textContent);
  const nowOf = new Map(B.data.marks.map((m) => [m.record, m]));
  const box = (n) => {
    const r = n && n.querySelector("rect");
    return r ? { x: +r.getAttribute("x"), y: +r.getAttribute("y"), w: +r.getAttribute("width"), h: +r.getAttribute("height") } : null;
  };
  const bg = (lane) => {
    const r = lane && lane.querySelector("rect.lane-bg");
    return r ? { top: +r.getAttribute("y"), bottom: +r.getAttribute("y") + +r.getAttribute("height") } : null;
  };
  const moved = G.marks.filter((g) => g.match !== null && B.groupOf(g.lane) === "foe" && Math.abs(nowOf.get(g.match).t - g.t) > 1e-9)
    .map((g) => {
      const n = document.querySelector('#ghost .ghost-mark[data-record="' + g.record + '"]');
      const o = document.querySelector('#ghost-changes .change-outline:not(.of-earlier)[data-record~="' + g.match + '"]');
      return { record: g.record, match: g.match, lane: g.lane, t: g.t, len: g.len, now: nowOf.get(g.match).t, x: B.x(g.t),
        kind: n ? n.dataset.kind : null, compact: n ? n.classList.contains("compact") : null, box: box(n),
        outline: o ? { y: +o.getAttribute("y"), change: o.dataset.change.split(" ")[0] } : null };
    });
  return { moved, summary: bg(document.querySelector('#timeline .group-lane[data-group="foe"]')), open: B.open(), hash: location.hash,
    lanes: Object.fromEntries([...document.querySelectorAll("#timeline .lane[data-actor]")].map((l) => [l.dataset.actor, bg(l)])) };
};

try {
  browser = await chromium.launch(launchOptions);
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  page.setDefaultTimeout(10000);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(ghostPage).href);

  let h = await page.evaluate(hurt);
  check(h !== null, "the earlier run's marks are in the page");
  check(near(h && h.ghostT, 0.6, 1e-9), "the ghost of the foe's Hurt stands at its old time", h && h.ghostT);
  check(near(h && h.nowT, 1.0, 1e-9), "its mark in this run stands at its new time", h && h.nowT);
  check(h && h.ghost && h.now && near(h.now.x - h.ghost.x, 0.4 * h.zoom, 0.5) && h.now.y === h.ghost.y,
        "the ghost is 0.4 s before the mark, in its row", JSON.stringify(h));
  check(h && h.badge === "+0.4 s", "the mark is outlined with its shift", h && h.badge);
  const ghostMark = page.locator('#ghost .ghost-mark[data-record="' + h.record + '"]');
  check(await ghostMark.isVisible(), "the ghost is drawn");
  const counted = await page.evaluate(() => ({
    ghosts: document.querySelectorAll("#ghost .ghost-mark").length,
    moved: JSON.parse(document.getElementById("battlefx-changes").textContent).diff.changes.filter((c) => c.kind === "moved").length }));
  check(counted.ghosts >= counted.moved, "every moved record has its ghost", JSON.stringify(counted));

  // The hover tells the change as the panel line does.
  const line = await page.locator('#changes-panel li[data-change="' + h.change + '"]').textContent();
  check(line === "movedspineAnim Hurt on foe  0.6 → 1  (+0.4 s)", "the panel's line of the change", line);
  const sentence = "spineAnim Hurt on foe  0.6 → 1  (+0.4 s)";
  await page.locator('#marks .mark[data-record="' + h.match + '"]').hover();
  let tip = await page.locator("#tip").textContent();
  check(await page.locator("#tip").isVisible() && tip.includes("Hurt 1 s on foe") && tip.includes(sentence),
        "hovering the mark tells its record and its change", tip);
  await ghostMark.hover({ position: { x: 6, y: 6 } });
  tip = await page.locator("#tip").textContent();
  check(tip.startsWith("earlier run: Hurt 1 s on foe from 0.6 to 1.6 s") && tip.includes(sentence),
        "hovering the ghost tells the earlier record and the change", tip);
  await page.mouse.move(5, 5);

  // A line of the panel scrubs to its change and points at its mark.
  await page.locator('#changes-panel li[data-change="' + h.change + '"]').click();
  h = await page.evaluate(hurt);
  check(near(await page.evaluate(() => window.battlefx.time()), 1.0, 0.02), "the panel line scrubs to the change");
  check(h.focused === true, "and its mark is pointed at", JSON.stringify(h));
  await page.screenshot({ path: path.join(out, "ghost-1600.png") });
  await page.locator("#timeline-panel").screenshot({ path: path.join(out, "ghost-timeline-1600.png") });

  // "show earlier run" hides the ghost; the address keeps it hidden through the page's own view.
  await page.locator("#ghost-toggle").uncheck();
  check(!(await ghostMark.isVisible()), "the toggle hides the ghost");
  check(await page.locator('#marks .mark[data-record="' + h.match + '"]').isVisible(), "and leaves this run's marks");
  check(/(^#|&)ghost=0(&|$)/.test(await page.evaluate(() => location.hash)), "the address says it is hidden",
        await page.evaluate(() => location.hash));
  await page.evaluate(() => window.battlefx.setTime(0.8));
  await page.locator("#zoom-in").click();
  const hash = await page.evaluate(() => location.hash);
  check(/^#t=0\.8&/.test(hash) && /&zoom=/.test(hash) && /&ghost=0$/.test(hash), "the page's view and the hidden ghost share the address", hash);
  await page.reload();
  check(!(await page.locator("#ghost-toggle").isChecked()) && !(await page.locator("#ghost .ghost-mark").first().isVisible()),
        "a reload keeps the ghost hidden");
  check(near(await page.evaluate(() => window.battlefx.time()), 0.8, 0.02), "and the time", await page.evaluate(() => window.battlefx.time()));
  await page.locator("#ghost-toggle").check();
  check(await page.locator('#ghost .ghost-mark[data-record="' + h.record + '"]').isVisible(), "the toggle shows it again");
  check(!/ghost=/.test(await page.evaluate(() => location.hash)), "and the address drops the key", await page.evaluate(() => location.hash));
  // Drawn again with the timeline: the zoomed view keeps the ghost 0.4 s before the mark.
  const before = h.zoom;
  await page.locator("#zoom-in").click();
  h = await page.evaluate(hurt);
  check(h.zoom > before * 1.5 && near(h.now.x - h.ghost.x, 0.4 * h.zoom, 0.5), "zooming draws the ghost again at its time", JSON.stringify(h));

  // A badge does as its panel line does.
  await page.locator("#changes-panel li").first().click();
  await page.locator('#ghost-changes .change-badge[data-change="' + h.change + '"]').click();
  check(await page.locator('#changes-panel li[data-change="' + h.change + '"]').evaluate((li) => li.classList.contains("focused")),
        "clicking a badge points at its change's line");

  // The foe's group (its effect and its number), folded as the page opens: the ghosts of its
  // moved marks are in its summary lane, thin as the summary's marks, at their old times.
  const folded = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  folded.setDefaultTimeout(10000);
  folded.on("pageerror", (e) => errors.push(String(e)));
  await folded.goto(pathToFileURL(ghostPage).href);
  let f = await folded.evaluate(grouped);
  const kinds = [...new Set(f.moved.map((g) => g.kind))].sort();
  check(JSON.stringify(kinds) === JSON.stringify(["effect", "number"]) && f.open.length === 0,
        "the folded group has ghosts of its effect's and its number's moved marks", JSON.stringify(f));
  for (const g of f.moved) {
    const inSummary = g.box && g.box.y >= f.summary.top && g.box.y + g.box.h <= f.summary.bottom;
    check(g.compact && inSummary && near(g.box.x, g.len > 0 ? g.x : g.x - 1.5, 0.5) && near(g.now - g.t, 0.4, 1e-6),
          "a ghost of the folded group stands in its summary lane at its old time", JSON.stringify({ g, summary: f.summary }));
  }
  const number = f.moved.find((g) => g.kind === "number" && g.outline);
  check(number && number.outline.y + 2 >= f.summary.top && number.outline.y + 2 < f.summary.bottom,
        "a moved number's mark is outlined in the summary lane", JSON.stringify(number));
  await folded.locator("#timeline-panel").screenshot({ path: path.join(out, "ghost-folded-1600.png") });

  // Hiding a kind hides its ghosts, and only them.
  const ghostsOf = (kind) => folded.locator('#ghost .ghost-mark[data-kind="' + kind + '"]').count();
  const numbers = await ghostsOf("number"), effects = await ghostsOf("effect");
  check((await ghostsOf("sound")) > 0, "the sounds have ghosts while shown");
  await folded.locator('#filters .chip[data-kind="number"]').click();
  check(numbers > 0 && (await ghostsOf("number")) === 0 && (await ghostsOf("effect")) === effects,
        "hiding numbers hides the numbers' ghosts and leaves the effects'", numbers + " then " + (await ghostsOf("number")));
  check(/[#&]hide=number(&|$)/.test(await folded.evaluate(() => location.hash)), "the address holds the filter");
  await folded.locator('#filters .chip[data-kind="number"]').click();
  check((await ghostsOf("number")) === numbers, "showing them again shows their ghosts");

  // A panel line whose change is in the folded group, of a kind the chips hide, shows that kind,
  // unfolds the group, the address says so, and the change's mark, in its own lane now, is
  // pointed at.
  await folded.locator('#filters .chip[data-kind="number"]').click();
  await folded.locator('#changes-panel li[data-change="' + number.outline.change + '"]').click();
  const shownAgain = await folded.evaluate(() => ({ hidden: window.battlefx.hidden(), hash: location.hash }));
  check(shownAgain.hidden.length === 0 && !/hide=/.test(shownAgain.hash),
        "a panel line of a change of a hidden kind shows that kind", JSON.stringify(shownAgain));
  f = await folded.evaluate(grouped);
  const opened = f.moved.find((g) => g.record === number.record);
  const lane = opened && f.lanes[opened.lane];
  check(JSON.stringify(f.open) === JSON.stringify(["foe"]) && /[#&]open=foe(&|$)/.test(f.hash),
        "a panel line of a change in a folded group unfolds it, in the address too", JSON.stringify({ open: f.open, hash: f.hash }));
  check(opened && !opened.compact && lane && opened.box.y >= lane.top && opened.box.y < lane.bottom,
        "its ghost is then in its own lane", JSON.stringify({ opened, lane }));
  check(await folded.evaluate((k) => {
    const o = document.querySelector('#ghost-changes .change-outline:not(.of-earlier)[data-change~="' + k + '"]');
    return !!o && o.classList.contains("focused");
  }, number.outline.change), "and its mark is pointed at");
  check(near(await folded.evaluate(() => window.battlefx.time()), number.now, 0.02), "and the page is at its time");
  await folded.locator("#timeline-panel").screenshot({ path: path.join(out, "ghost-unfolded-1600.png") });
  for (const [state, hash] of [["unfolded", "#open=foe"], ["folded", ""]]) {
    await folded.setViewportSize({ width: 390, height: 844 });
    await folded.goto(pathToFileURL(ghostPage).href + hash);
    await folded.reload();
    await folded.locator("#timeline-panel").scrollIntoViewIfNeeded();
    await folded.screenshot({ path: path.join(out, "ghost-" + state + "-390.png") });
  }

  // The page's view and the hidden ghost in one address, in any order: each is read, and the
  // page writes its own first.
  await folded.setViewportSize({ width: 1600, height: 1000 });
  await folded.goto(pathToFileURL(ghostPage).href + "#open=foe&ghost=0&hide=sound");
  await folded.reload();
  const view = await folded.evaluate(() => ({ open: window.battlefx.open(), hidden: window.battlefx.hidden(), hash: location.hash }));
  check(!(await folded.locator("#ghost-toggle").isChecked()) && JSON.stringify(view.open) === '["foe"]' &&
        JSON.stringify(view.hidden) === '["sound"]' && view.hash === "#t=0&open=foe&hide=sound&ghost=0",
        "an address with the groups, the filter and the hidden ghost opens all three", JSON.stringify(view));
  check((await folded.locator('#ghost .ghost-mark[data-kind="sound"]').count()) === 0 &&
        (await folded.locator('#ghost .ghost-mark[data-kind="number"]').count()) > 0, "the filter of the address hides the sounds' ghosts");
  await folded.locator("#ghost-toggle").check();
  check((await folded.evaluate(() => location.hash)) === "#t=0&open=foe&hide=sound", "showing the ghost drops only its key",
        await folded.evaluate(() => location.hash));
  await folded.close();

  await page.setViewportSize({ width: 390, height: 844 });
  await page.reload();
  await page.locator("#timeline-panel").scrollIntoViewIfNeeded();
  await page.screenshot({ path: path.join(out, "ghost-390.png") });
  h = await page.evaluate(hurt);
  check(h && h.badge === "+0.4 s" && h.ghost !== null, "the narrow page draws the ghost and the marks too", JSON.stringify(h));
  check(errors.length === 0, "the page's scripts run without an error", errors.join("\n"));

  // Served with --watch: a save of the earlier scene moves the ghost; the page keeps its time, its
  // scroll position and the hidden ghost.
  server = spawn(tool, ["view", "ac_0", later, "--against", earlier, "--watch", "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
  let said = "", complaints = "";
  server.stdout.on("data", (d) => { said += d; });
  server.stderr.on("data", (d) => { complaints += d; });
  const exited = new Promise((resolve) => server.on("exit", (code, signal) => resolve({ code, signal })));
  const address = await within(10000, async () => {
    const m = /watching .*: (http:\/\/127\.0\.0\.1:\d+\/)\n/.exec(said);
    return m ? m[1] : server.exitCode !== null ? "exited" : null;
  });
  if (address === "exited" && /without cpp-httplib/.test(complaints)) {
    console.log("the watch mode's part skipped: this battlefx was built without cpp-httplib");
  } else {
    if (!address || address === "exited") throw new Error("no address printed: " + said + complaints);
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(address + "#t=0.7&ghost=0");
    h = await page.evaluate(hurt);
    check(near(h && h.ghostT, 0.6, 1e-9) && !(await page.locator("#ghost-toggle").isChecked()), "the served page has the ghost, hidden as asked");
    // Where the timeline stands in the window: a page scrolled back to its old offset before the
    // panel went in above would show it a panel's height lower.
    const timelineTop = () => page.evaluate(() => Math.round(document.getElementById("timeline-panel").getBoundingClientRect().top));
    await page.evaluate(() => { window.scrollTo(0, 150); window.sameLoad = true; });
    const scrolled = await timelineTop();
    fs.writeFileSync(earlier + ".tmp", strikingAt(0.7));
    fs.renameSync(earlier + ".tmp", earlier);
    const moved = await within(8000, async () => {
      const got = await page.evaluate(() => !window.sameLoad && document.getElementById("battlefx-ghost") ? true : false).catch(() => false);
      return got ? page.evaluate(hurt).catch(() => null) : null;
    });
    check(near(moved && moved.ghostT, 0.8, 1e-9) && moved.badge === "+0.2 s", "a save of the earlier scene moves the ghost",
          JSON.stringify(moved));
    check(!(await page.locator("#ghost-toggle").isChecked()) && /ghost=0/.test(await page.evaluate(() => location.hash)),
          "the reloaded page keeps the ghost hidden", await page.evaluate(() => location.hash));
    check(near(await page.evaluate(() => window.battlefx.time()), 0.7, 0.02), "and its time");
    const back = await within(2000, async () => Math.abs((await timelineTop()) - scrolled) < 2);
    check(back && (await page.evaluate(() => window.scrollY)) > 100, "and its scroll position, the panel above included",
          "the timeline at " + (await timelineTop()) + " for " + scrolled);
    server.kill("SIGINT");
    const end = await Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 5000))]);
    check(end && end.code === 0, "the server ends cleanly on SIGINT", JSON.stringify(end));
    check(!/Assertion|terminate|Segmentation/.test(complaints), "nothing crashed on the way", complaints);
  }
  check(errors.length === 0, "the served page's scripts run without an error", errors.join("\n"));

  await browser.close();
  browser = null;
} catch (e) {
  fail(e && e.stack ? e.stack : String(e));
} finally {
  if (browser) await browser.close().catch(() => {});
  stopServer();
}
process.exit(finish());
