// The browser test of the page that `battlefx view` writes: the pages of a display, of ac_0,
// of a pet attack and of explem open in the system's Chromium, driven by playwright-core,
// then the page of the demo battle (`battlefx battle -o`), the page of a scene whose unit names
// are markup, and the page of every registered choreography.
// For each it checks the lanes and their labels, that marks of one moment lie side by side,
// scrubs to a time and reads the stage there against the frames that playback computed,
// hovers a mark and reads its record, and saves a screenshot.
//
//   node tests/browser/page_test.mjs --tool build/battlefx --out build/tests/browser
//
// Chromium is the one on PATH (or BATTLEFX_CHROMIUM); no browser is downloaded. Exits 0 when
// every check passes, 1 when one fails, and 77 (skipped) when Chromium or playwright-core is
// not installed (scripts/setup.sh installs both).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { check, chromium, finish, launchOptions, option } from "./harness.mjs";

const tool = option("--tool", "build/battlefx");
const out = path.resolve(option("--out", "build/tests/browser"));
fs.mkdirSync(out, { recursive: true });

const near = (a, b) => Math.abs(a - b) < 1e-6;

// The page's own data, read from the file rather than through the page's script.
function pageData(file) {
  const html = fs.readFileSync(file, "utf8");
  const m = /<script type="application\/json" id="battlefx-data">([\s\S]*?)<\/script>/.exec(html);
  return JSON.parse(m[1]);
}
// What playback put for actor `id` at time t: the frame the page shows for t.
function frameOf(data, t) {
  const F = data.frames;
  return Math.max(0, Math.min(F.count - 1, Math.round((t - F.t0) * F.fps)));
}
// A field's value at frame f: its last change point [frame, value, ...] at or before f.
function valueAt(points, f) {
  let v = null;
  for (let i = 0; i + 1 < points.length && points[i] <= f; i += 2) v = points[i + 1];
  return v;
}
// The lanes in the order the page shows them unfolded: the stage and each unit, each followed
// by the effects and texts it owns, in creation order.
const isFx = (l) => l.kind === "particle" || l.kind === "spine" || l.kind === "text";
function shownOrder(data) {
  const owned = (id) => data.lanes.filter((l) => isFx(l) && l.owner === id);
  const order = [];
  for (const l of data.lanes.filter((l) => !isFx(l))) order.push(l, ...owned(l.id));
  for (const l of data.lanes) if (!order.includes(l)) order.push(l);
  return order.map((l) => l.label);
}
// What the folded page draws: each lane's label, or its group's label counting it.
async function foldedLanes(page) {
  return page.evaluate(() => ({
    labels: document.querySelectorAll(".lane-label").length,
    folded: [...document.querySelectorAll(".group-label:not(.open)")].reduce((n, g) => n + parseInt(g.dataset.count, 10), 0),
  }));
}
function played(data, id, t) {
  const a = data.frames.actors.find((x) => x.id === id);
  const f = frameOf(data, t);
  if (f < a.first || f > a.last) return {};
  const at = (k) => valueAt(a[k], f);
  return { x: at("x"), y: at("y"), z: at("z"), hp: at("hp"), op: at("op") };
}

const browser = await chromium.launch(launchOptions);

const cases = [
  {
    name: "hurt1", lanes: ["stage", "hero", "fx1 HitSpark_1.pe · hero", "fx2 “120” Num/Number0_2.atlas · hero"],
    labels: ["scale 2×2", "move by (0, 80)", "fade to 0", "✕ remove", "HitSpark_1.pe (ends by itself)"],
    at: 0.11, actor: "fx2", fill: "rgb(224,68,43)", hover: "✕ remove", hoverHas: ['"action": "remove"', '"actor": "fx2"'], shot: 0.15,
  },
  {
    name: "ac_0", lanes: ["stage", "hero", "foe", "foe2", "fx1 HitSpark_1.pe · foe", "fx2 “120” Num/Number0_2.atlas · foe"],
    labels: ["Attack 1.2 s", "Hurt 1 s", "−120 HP", "hurt1 120", "move to (580, 0, 149.9)", "♪ hero_attack"],
    at: 0.05, actor: "hero", expect: { x: 390 }, hp: { actor: "foe", t: 0.65, hp: 880 },
    hover: "−120 HP", hoverHas: ['"type": "DECREASE_HP"', "120"], say: "−120 HP on foe at 0.6 s", shot: 0.7,
  },
  {
    name: "attack_11004", lanes: ["stage", "hero", "foe", "fx1 guang.json · hero", "fx2 EFF_Pet_15.pe · hero"],
    labels: ["Skill2 1.5 s", "guang 0.3 s", "+ buff 920010", "mask #000000 0.4"],
    at: 0.9, actor: "hero", expect: { x: 500 }, mask: true,
    hover: "+ buff 920010", hoverHas: ['"type": "ADD_BUFF"', '"920010"'], shot: 0.9,
  },
  {
    name: "explem", lanes: ["stage", "hero"], labels: ["hurt 120 ×5 every 0.2 s"], warning: "numbers-outlive",
    at: 0.85, actor: "fx10", hover: "hurt 120 ×5 every 0.2 s", hoverHas: ['"op": "display"'], shot: 0.9,
  },
];

// The size of a page and its first paint, for the log: measured, not held to a figure, since
// times depend on the machine.
async function logWeight(page, file, what) {
  const paint = await page.evaluate(() => new Promise((resolve) => {
    new PerformanceObserver((list) => {
      const p = list.getEntriesByName("first-contentful-paint")[0];
      if (p) resolve(p.startTime);
    }).observe({ type: "paint", buffered: true });
    setTimeout(() => resolve(null), 2000);
  }));
  console.log(`${what}: ${Math.round(fs.statSync(file).size / 1024)} KB, first contentful paint ` +
              (paint !== null ? `${Math.round(paint)} ms` : "not reported"));
}

for (const c of cases) {
  const file = path.join(out, c.name + ".html");
  execFileSync(tool, ["view", c.name, "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
  const data = pageData(file);
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const requests = [];
  page.on("request", (r) => { if (!r.url().startsWith("file:")) requests.push(r.url()); });
  await page.goto(pathToFileURL(file).href);
  await logWeight(page, file, c.name);

  // Folded, as the page opens: each effect and text is counted by its owner's group, and every
  // record is drawn in the group's summary lane.
  const folded = await foldedLanes(page);
  check(folded.labels === data.lanes.filter((l) => !isFx(l)).length && folded.labels + folded.folded === data.lanes.length,
        c.name + ": folded, a label per unit and the stage, the rest in their groups", JSON.stringify(folded));
  check((await page.locator(".mark").count()) === data.marks.length, c.name + ": folded, every record is drawn");

  // Unfolded: a label per lane, each effect and text under its owner.
  await page.locator("#fold-all").click();
  const lanes = await page.$$eval(".lane-label", (gs) => gs.map((g) => g.querySelector("title").textContent));
  check(JSON.stringify(lanes) === JSON.stringify(shownOrder(data)), c.name + ": one lane label per lane", lanes);
  for (const want of c.lanes) check(lanes.includes(want), c.name + ": lane " + want, lanes.join(" | "));
  const labels = await page.$$eval(".mark", (ms) => ms.map((m) => m.dataset.label));
  for (const want of c.labels) check(labels.includes(want), c.name + ": mark " + want);
  check(labels.length === data.marks.length, c.name + ": every record is drawn", labels.length + " of " + data.marks.length);

  // Markers never cover each other.
  const boxes = await page.$$eval(".mark.point rect", (rs) => rs.map((r) => { const b = r.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; }));
  let overlaps = 0;
  for (let i = 0; i < boxes.length; i++)
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, b] = [boxes[i], boxes[j]];
      if (a[0] < b[2] - 0.5 && b[0] < a[2] - 0.5 && a[1] < b[3] - 0.5 && b[1] < a[3] - 0.5) overlaps++;
    }
  check(overlaps === 0, c.name + ": markers lie side by side, none over another", overlaps + " overlaps");

  // Scrub, and read the stage against playback's frames.
  await page.locator("#scrub").fill(String(frameOf(data, c.at)));
  const shownT = parseFloat(await page.locator("#time").getAttribute("data-t"));
  check(Math.abs(shownT - c.at) <= 0.5 / data.frames.fps + 1e-9, c.name + ": the scrubber goes to " + c.at, shownT);
  const drawn = page.locator(`#stage [data-actor="${c.actor}"]`);
  check((await drawn.count()) === 1, c.name + ": " + c.actor + " is on the stage at " + c.at);
  if ((await drawn.count()) === 1) {
    const want = played(data, c.actor, c.at);
    for (const k of ["x", "y", "z"]) {
      const got = parseFloat(await drawn.getAttribute("data-" + k));
      check(near(got, want[k]), `${c.name}: ${c.actor} ${k} at ${c.at} as playback puts it`, got + " against " + want[k]);
    }
    for (const [k, v] of Object.entries(c.expect || {}))
      check(near(parseFloat(await drawn.getAttribute("data-" + k)), v), `${c.name}: ${c.actor} ${k} at ${c.at} is ${v}`);
    if (c.fill) {  // a number in its atlas's colour (fire), untinted
      const fill = await drawn.locator("text.number").getAttribute("fill");
      check(fill === c.fill, `${c.name}: ${c.actor} is drawn in ${c.fill}`, fill);
    }
    const row = await page.locator(`#state tr[data-actor="${c.actor}"] td`).allTextContents();
    check(parseFloat(row[1]) === want.x, c.name + ": the state table shows x", row.join(" "));
  }
  if (c.hp) {
    await page.locator("#scrub").fill(String(frameOf(data, c.hp.t)));
    const hp = await page.locator(`#stage [data-actor="${c.hp.actor}"]`).getAttribute("data-hp");
    check(parseFloat(hp) === c.hp.hp && played(data, c.hp.actor, c.hp.t).hp === c.hp.hp, c.name + ": HP after the hit", hp);
  }
  if (c.mask) check((await page.locator("#masks rect").count()) > 0, c.name + ": the mask covers the background");

  // An animation's events are ticks at their times.
  for (const m of data.marks.filter((m) => m.events && m.events.length)) {
    for (const [name, t] of m.events) {
      const xs = await page.$$eval(`.anim-event[data-name="${name}"]`, (gs) => gs.map((g) => [parseFloat(g.dataset.t), parseFloat(g.querySelector("line").getAttribute("x1"))]));
      const zoom = await page.evaluate(() => window.battlefx.zoom());
      check(xs.some(([at, x]) => near(at, t) && Math.abs(x - (14 + (t - data.begin) * zoom)) < 1e-6), `${c.name}: the event ${name} of ${m.label} is drawn at ${t}`, JSON.stringify(xs));
    }
  }

  // Hover a mark: its whole record; click it: the stage goes to its time.
  const mark = page.locator(`.mark[data-label="${c.hover}"]`).first();
  await mark.hover();
  const tip = await page.locator("#tip").textContent();
  check(await page.locator("#tip").isVisible(), c.name + ": hovering shows the record");
  for (const s of c.hoverHas) check(tip.includes(s), c.name + ": the hover shows " + s, tip);
  if (c.say) check(tip.startsWith(c.say), c.name + ": the hover tells it in a sentence, the record below", tip);
  await mark.click();
  const markT = parseFloat(await mark.getAttribute("data-t"));
  const clickedT = parseFloat(await page.locator("#time").getAttribute("data-t"));
  check(Math.abs(clickedT - markT) <= 0.5 / data.frames.fps + 1e-9, c.name + ": clicking a mark scrubs to it", clickedT + " for " + markT);

  // Every pill's text reads on its colour: a contrast of at least 4.5:1.
  const pills = await page.$$eval(".mark.point", (gs) => gs.map((g) => [g.querySelector("rect").getAttribute("fill"), g.querySelector("text").getAttribute("fill"), g.dataset.label]));
  const lum = (c) => { const n = parseInt(c.slice(1, 7), 16); const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * f(n >> 16 & 255) + 0.7152 * f(n >> 8 & 255) + 0.0722 * f(n & 255); };
  const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
  const faint = pills.filter(([bg, fg]) => ratio(bg, fg) < 4.5);
  check(pills.length > 0 && faint.length === 0, c.name + ": every pill's text has a contrast of 4.5:1", JSON.stringify(faint.slice(0, 3)));

  // The warnings panel.
  const checks = await page.$$eval("#warnings li.warning", (ls) => ls.map((l) => l.dataset.check));
  check(checks.length === data.warnings.length, c.name + ": one line per timing check", checks);
  if (c.warning) check(checks.includes(c.warning), c.name + ": the panel shows " + c.warning, checks);

  // Play runs the clock; pause stops it.
  await page.locator("#scrub").fill("0");
  await page.locator("#play").click();
  await page.waitForTimeout(250);
  await page.locator("#play").click();
  const playedT = parseFloat(await page.locator("#time").getAttribute("data-t"));
  check(playedT > data.frames.t0, c.name + ": play advances the time", playedT);

  check(errors.length === 0, c.name + ": no script error", errors.join("; "));
  check(requests.length === 0, c.name + ": nothing fetched from the network", requests.join(" "));

  await page.locator("#scrub").fill(String(frameOf(data, c.shot)));
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(out, c.name + ".png"), fullPage: true });
  await page.close();
}
// Navigating skill_30017's page as a person would: the timeline stays where it is while the run
// plays, keys play, step and mark a range, the ruler scrubs, zoom and fit change the scale, and
// the view is written into the address and read back from it.
{
  const file = path.join(out, "skill_30017.html");
  execFileSync(tool, ["view", "skill_30017", "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
  const data = pageData(file);
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(file).href);
  await logWeight(page, file, "skill_30017");
  const time = async () => parseFloat(await page.locator("#time").getAttribute("data-t"));
  const top = async () => page.$eval("#timeline-box", (b) => b.getBoundingClientRect().top);
  const hash = async () => page.evaluate(() => location.hash);
  const oneFrame = 1 / data.frames.fps + 1e-9;

  // The timeline does not move while the run plays (actors come and go in the table above it).
  await page.evaluate(() => window.battlefx.setTime(0));
  const before = await top();
  await page.keyboard.press(" ");
  const tops = [];
  for (let i = 0; i < 12; i++) { await page.waitForTimeout(100); tops.push(await top()); }
  await page.keyboard.press(" ");
  check(tops.every((t) => t === before), "skill_30017: the timeline stays put while playing", before + " then " + tops.join(" "));
  const paused = await time();
  check(paused > 0.3, "skill_30017: Space plays", paused);
  await page.waitForTimeout(200);
  check((await time()) === paused, "skill_30017: Space again pauses", paused + " then " + (await time()));
  await page.keyboard.press("ArrowRight");
  check(Math.abs((await time()) - paused - 1 / data.frames.fps) < 1e-6, "skill_30017: → steps one frame", paused + " to " + (await time()));
  await page.keyboard.press("ArrowLeft");
  check(Math.abs((await time()) - paused) < 1e-6, "skill_30017: ← steps back", await time());
  await page.keyboard.press(".");
  const next = data.marks.map((m) => m.t).filter((t) => t > paused + oneFrame / 2).sort((a, b) => a - b)[0];
  check(Math.abs((await time()) - next) <= oneFrame / 2, "skill_30017: . goes to the next mark", (await time()) + " for " + next);

  // A click on the ruler scrubs there, and the address follows the time.
  const zoom0 = await page.evaluate(() => window.battlefx.zoom());
  const box = await page.$eval("#timeline", (t) => { const r = t.getBoundingClientRect(); return { left: r.left, top: r.top }; });
  const scrolled = await page.$eval("#timeline-wrap", (w) => w.scrollLeft);
  await page.mouse.click(box.left + 14 + (1.5 - data.begin) * zoom0 - 0 * scrolled, box.top + 20);
  check(Math.abs((await time()) - 1.5) <= 1 / zoom0 + oneFrame, "skill_30017: a click on the ruler scrubs to its time", await time());
  check((await hash()).includes("t=" + String(Math.round((await time()) * 1e6) / 1e6)), "skill_30017: the address holds the time", await hash());
  // Dragging along a lane scrubs on.
  const laneY = box.top + 70;
  await page.mouse.move(box.left + 14 + (0.5 - data.begin) * zoom0, laneY);
  await page.mouse.down();
  await page.mouse.move(box.left + 14 + (2.0 - data.begin) * zoom0, laneY, { steps: 5 });
  await page.mouse.up();
  check(Math.abs((await time()) - 2.0) <= 1 / zoom0 + oneFrame, "skill_30017: dragging on a lane scrubs", await time());

  // [ and ] mark a range, L loops it; all three go into the address.
  await page.evaluate(() => window.battlefx.setTime(0.5));
  await page.keyboard.press("[");
  await page.evaluate(() => window.battlefx.setTime(2));
  await page.keyboard.press("]");
  await page.keyboard.press("l");
  const range = await page.evaluate(() => window.battlefx.range());
  check(Math.abs(range.in - 0.5) < oneFrame && Math.abs(range.out - 2) < oneFrame && range.loop, "skill_30017: [ ] and L set a looping range", JSON.stringify(range));
  const h = await hash();
  check(/in=0\.5/.test(h) && /out=2\b/.test(h) && /loop=1/.test(h), "skill_30017: the range is in the address", h);

  // Zoom changes the scale; fit shows the whole run in the width.
  const width0 = await page.$eval("#timeline", (t) => t.getBoundingClientRect().width);
  await page.locator("#zoom-in").click();
  const zoom1 = await page.evaluate(() => window.battlefx.zoom());
  const width1 = await page.$eval("#timeline", (t) => t.getBoundingClientRect().width);
  check(zoom1 > zoom0 * 1.2 && width1 > width0, "skill_30017: zoom in widens the time axis", zoom0 + " to " + zoom1);
  check(/zoom=/.test(await hash()), "skill_30017: the zoom is in the address", await hash());
  await page.keyboard.down("Control");
  await page.mouse.move(box.left + 300, laneY);
  await page.mouse.wheel(0, 300);
  await page.keyboard.up("Control");
  await page.waitForTimeout(100);
  check((await page.evaluate(() => window.battlefx.zoom())) < zoom1, "skill_30017: ctrl and the wheel zoom out", await page.evaluate(() => window.battlefx.zoom()));
  await page.locator("#fit").click();
  const fit = await page.evaluate(() => {
    const w = document.getElementById("timeline-wrap"), D = window.battlefx.data;
    return { end: 14 + (D.end - D.begin) * window.battlefx.zoom(), width: w.clientWidth, left: w.scrollLeft };
  });
  check(fit.end <= fit.width && fit.left === 0, "skill_30017: fit shows the whole run", JSON.stringify(fit));

  // A copied address opens the same view.
  await page.locator("#speed").selectOption("0.25");
  check(/speed=0\.25/.test(await page.evaluate(() => location.hash)), "skill_30017: the speed is in the address",
        await page.evaluate(() => location.hash));
  const link = pathToFileURL(file).href + "#t=1.25&in=0.5&out=2&zoom=400&loop=1&speed=0.25";
  const again = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  again.on("pageerror", (e) => errors.push(String(e)));
  await again.goto(link);
  const view = await again.evaluate(() => ({ t: window.battlefx.time(), zoom: window.battlefx.zoom(), range: window.battlefx.range(),
                                               speed: document.getElementById("speed").value }));
  check(Math.abs(view.t - 1.25) <= oneFrame / 2 && view.zoom === 400 && Math.abs(view.range.in - 0.5) < 1e-9 &&
        Math.abs(view.range.out - 2) < 1e-9 && view.range.loop && view.speed === "0.25",
        "skill_30017: the address opens its view", JSON.stringify(view));
  await again.screenshot({ path: path.join(out, "skill_30017-linked.png") });
  await again.close();
  check(errors.length === 0, "skill_30017: no script error", errors.join("; "));
  await page.close();

  // On a phone: the page stacks, no wider than the window, every unit inside the stage.
  const phone = await browser.newPage({ viewport: { width: 390, height: 844 } });
  phone.on("pageerror", (e) => errors.push(String(e)));
  for (const name of ["skill_30017", "ac_0"]) {
    const f = path.join(out, name + ".html");
    if (!fs.existsSync(f)) execFileSync(tool, ["view", name, "-o", f], { stdio: ["ignore", "ignore", "inherit"] });
    await phone.goto(pathToFileURL(f).href + "#t=0.7");
    const wide = await phone.evaluate(() => document.documentElement.scrollWidth);
    check(wide <= 390, name + " at 390×844: the page is no wider than the window", wide);
    const inside = await phone.evaluate(() => {
      const s = document.getElementById("stage").getBoundingClientRect();
      return [...document.querySelectorAll("#stage .actor.unit")].map((u) => {
        const b = u.getBoundingClientRect();
        return b.left >= s.left - 0.5 && b.right <= s.right + 0.5 && b.top >= s.top - 0.5 && b.bottom <= s.bottom + 0.5;
      });
    });
    check(inside.length > 0 && inside.every(Boolean), name + " at 390×844: every unit is inside the stage", JSON.stringify(inside));
    await phone.screenshot({ path: path.join(out, name + "-phone.png"), fullPage: true });
    // Unfolded, and with a kind hidden, it is no wider either.
    await phone.locator("#fold-all").click();
    const unfolded = await phone.evaluate(() => [document.documentElement.scrollWidth, window.battlefx.open().length]);
    check(unfolded[0] <= 390 && unfolded[1] > 0, name + " at 390×844 unfolded: the page is no wider than the window", JSON.stringify(unfolded));
    await phone.screenshot({ path: path.join(out, name + "-phone-unfolded.png"), fullPage: true });
  }
  check(errors.length === 0, "phone: no script error", errors.join("; "));
  await phone.close();
}
// skill_30017's groups: each owner's effects and numbers fold into one summary lane, so that the
// page opens about one screen tall; a click on a group's label, or Enter on it, unfolds it and
// the address keeps which are open; a chip hides a kind of mark and the address keeps that too;
// the HP lines cross every lane, folded or not.
{
  const file = path.join(out, "skill_30017.html");
  const data = pageData(file);
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(file).href);
  const hash = async () => page.evaluate(() => location.hash);
  const owners = [...new Set(data.lanes.filter(isFx).map((l) => l.owner))];
  const groups = await page.$$eval(".group-label", (gs) => gs.map((g) => [g.dataset.group, g.getAttribute("aria-expanded")]));
  check(groups.length === owners.length && owners.length >= 3 && groups.every(([g, e]) => owners.includes(g) && e === "false"),
        "skill_30017: a folded group per owner of effects", JSON.stringify(groups));
  const tall = await page.evaluate(() => [document.documentElement.scrollHeight, document.getElementById("timeline-box").scrollHeight,
    document.getElementById("timeline-box").clientHeight]);
  check(tall[0] <= 1050 && tall[1] <= tall[2], "skill_30017 folded: about one screen tall, the whole timeline in view", JSON.stringify(tall));
  await page.screenshot({ path: path.join(out, "skill_30017-folded.png") });

  // The HP lines cross every lane: from the top of the first to the bottom of the last, at the
  // event's time.
  const hpEvents = data.marks.filter((m) => m.cls === "event" && ["DECREASE_HP", "ADD_HP"].includes(data.records[m.record].type));
  const spans = async () => page.evaluate(() => {
    const bgs = [...document.querySelectorAll("#timeline .lane-bg")].map((r) => [parseFloat(r.getAttribute("y")), parseFloat(r.getAttribute("height"))]);
    const top = Math.min(...bgs.map(([y]) => y)), bottom = Math.max(...bgs.map(([y, h]) => y + h));
    return [...document.querySelectorAll(".hp-line")].map((l) => ({ t: parseFloat(l.dataset.t), x: parseFloat(l.getAttribute("x1")),
      across: parseFloat(l.getAttribute("y1")) <= top && parseFloat(l.getAttribute("y2")) >= bottom }));
  });
  const zoom = await page.evaluate(() => window.battlefx.zoom());
  const lines = await spans();
  check(hpEvents.length >= 2 && lines.length === hpEvents.length && hpEvents.every((m) => lines.some((l) => near(l.t, m.t) && l.across &&
        Math.abs(l.x - (14 + (m.t - data.begin) * zoom)) < 1e-6)), "skill_30017 folded: a line across every lane at each HP event", JSON.stringify(lines));

  // A click on foe's group shows foe's effects and numbers, in creation order, and the address
  // says so; what draws over the timeline is told that it was drawn again.
  const lanesOf = (owner) => data.lanes.filter((l) => isFx(l) && l.owner === owner).map((l) => l.id);
  await page.evaluate(() => { window.redrawn = 0; document.addEventListener("battlefx-timeline", () => window.redrawn++); });
  await page.locator('.group-label[data-group="foe"]').click();
  check((await page.evaluate(() => window.redrawn)) === 1, "skill_30017: unfolding tells that the timeline was drawn again");
  check(near(await page.evaluate((t) => window.battlefx.x(t), 1.25), 14 + (1.25 - data.begin) * zoom), "skill_30017: the page tells where a time is drawn");
  const foe = await page.$$eval('.lane-label[data-group="foe"]', (gs) => gs.map((g) => g.dataset.lane));
  check(JSON.stringify(foe) === JSON.stringify(lanesOf("foe")), "skill_30017: a click on foe's group shows its lanes", JSON.stringify(foe));
  check((await page.locator('.group-label[data-group="foe"]').getAttribute("aria-expanded")) === "true", "skill_30017: foe's group says it is unfolded");
  check((await page.locator('.lane-label[data-group="foe2"]').count()) === 0, "skill_30017: foe2's group stays folded");
  check(/[#&]open=foe(&|$)/.test(await hash()), "skill_30017: the address holds the unfolded group", await hash());
  // The marks of a lane are found by its actor, each naming its record's actor and kind.
  const fx = lanesOf("foe")[0];
  const inLane = await page.$$eval(`#timeline .lane[data-actor="${fx}"] .mark`, (ms) => ms.map((m) => [m.dataset.actor, m.dataset.kind, m.dataset.record]));
  check(inLane.length === data.marks.filter((m) => data.lanes[m.lane].id === fx).length && inLane.every(([a, k]) => a === fx && k),
        "skill_30017: an unfolded lane holds its actor's marks", JSON.stringify(inLane));
  // From the keyboard: Enter on hero's group unfolds it; Space folds it again and does not play.
  const t0 = await page.evaluate(() => window.battlefx.time());
  await page.locator('.group-label[data-group="hero"]').focus();
  await page.keyboard.press("Enter");
  check(/[#&]open=hero,foe(&|$)/.test(await hash()), "skill_30017: Enter on a group's label unfolds it", await hash());
  check(await page.evaluate(() => document.activeElement && document.activeElement.dataset.group === "hero"), "skill_30017: the group keeps the focus");
  await page.keyboard.press(" ");
  await page.waitForTimeout(150);
  check(/[#&]open=foe(&|$)/.test(await hash()) && (await page.evaluate(() => window.battlefx.time())) === t0,
        "skill_30017: Space on a group's label folds it and does not play", await hash());
  // A link with the groups opens them unfolded.
  const linked = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  linked.on("pageerror", (e) => errors.push(String(e)));
  await linked.goto(pathToFileURL(file).href + "#t=1.9&open=foe2,foe");
  const opened = await linked.evaluate(() => window.battlefx.open());
  const foe2 = await linked.$$eval('.lane-label[data-group="foe2"]', (gs) => gs.map((g) => g.dataset.lane));
  check(JSON.stringify(opened) === JSON.stringify(["foe", "foe2"]) && JSON.stringify(foe2) === JSON.stringify(lanesOf("foe2")),
        "skill_30017: a link opens its groups unfolded", JSON.stringify(opened));
  await linked.screenshot({ path: path.join(out, "skill_30017-unfolded.png"), fullPage: true });
  await linked.close();
  const unfoldedLines = await spans();
  check(unfoldedLines.length === hpEvents.length && unfoldedLines.every((l) => l.across), "skill_30017 unfolded: the HP lines cross every lane", JSON.stringify(unfoldedLines));

  // The kind filter: hiding sounds takes every sound off the timeline, and nothing else.
  const kinds = await page.$$eval("#filters .chip", (cs) => cs.map((c) => [c.dataset.kind, c.getAttribute("aria-pressed")]));
  check(kinds.length >= 5 && kinds.every(([, p]) => p === "true"), "skill_30017: a chip per kind, all shown", JSON.stringify(kinds));
  const sounds = await page.locator('.mark[data-kind="sound"]').count();
  const all = await page.locator(".mark").count();
  check(sounds === data.marks.filter((m) => m.cls === "sound").length && sounds > 0, "skill_30017: the sounds are marks of kind sound", sounds);
  await page.locator('#filters .chip[data-kind="sound"]').click();
  check((await page.locator('.mark[data-kind="sound"]').count()) === 0 && (await page.locator(".mark").count()) === all - sounds,
        "skill_30017: hiding sounds hides every sound and only them", await page.locator(".mark").count());
  check((await page.locator('#filters .chip[data-kind="sound"]').getAttribute("aria-pressed")) === "false", "skill_30017: the chip shows it is off");
  check(/[#&]hide=sound(&|$)/.test(await hash()), "skill_30017: the address holds the filter", await hash());
  const filtered = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  filtered.on("pageerror", (e) => errors.push(String(e)));
  await filtered.goto(pathToFileURL(file).href + "#hide=sound,event");
  check((await filtered.locator('.mark[data-kind="sound"], .mark[data-kind="event"]').count()) === 0 &&
        (await filtered.locator('.mark[data-kind="display"]').count()) > 0 && (await filtered.locator(".hp-line").count()) === hpEvents.length,
        "skill_30017: a link with the filter hides those kinds, and the HP lines stay");
  await filtered.close();
  await page.locator('#filters .chip[data-kind="sound"]').click();
  check((await page.locator(".mark").count()) === all && !/hide=/.test(await hash()), "skill_30017: the chip again shows the sounds", await hash());
  // With animations hidden, . passes over a moment that only animations mark.
  const shownMarks = await page.$$eval(".mark", (ms) => ms.map((m) => [parseFloat(m.dataset.t), m.dataset.kind]));
  const onlyAnim = shownMarks.filter(([t, k]) => k === "anim" && t > data.begin + 0.1 && shownMarks.every(([u, j]) => u !== t || j === "anim"))[0][0];
  await page.locator('#filters .chip[data-kind="anim"]').click();
  await page.evaluate((t) => window.battlefx.setTime(t), onlyAnim - 0.01);
  const at = await page.evaluate(() => window.battlefx.time());
  await page.keyboard.press(".");
  const nextShown = shownMarks.filter(([t, k]) => k !== "anim" && t > at + 0.5 / data.frames.fps).map(([t]) => t)
    .concat([data.start + data.duration]).sort((a, b) => a - b)[0];
  check(nextShown > onlyAnim + 1e-6 && Math.abs((await page.evaluate(() => window.battlefx.time())) - nextShown) <= 0.5 / data.frames.fps + 1e-9,
        "skill_30017: with animations hidden, . goes to the next mark shown", onlyAnim + " then " + nextShown);
  await page.locator('#filters .chip[data-kind="anim"]').click();
  check(errors.length === 0, "skill_30017 groups: no script error", errors.join("; "));
  await page.close();
}
// A miss, and the header: a scene whose blow on foe misses (ht 0) and starts at 10. The header
// names the scene file, the random source, the start and the records; what the call shows on foe
// says "miss" on the timeline, in the hover and beside the number on the stage; foe2, hit, has none.
{
  const sceneFile = path.join(out, "miss_scene.json");
  fs.writeFileSync(sceneFile, JSON.stringify({
    start: 10,
    units: { hero: { x: 200, z: 150 }, foe: { x: 700, z: 150, facing: -1 }, foe2: { x: 800, z: 110, facing: -1 } },
    sponsors: ["hero"], targets: ["foe", "foe2"],
    params: { sp: [{ acel: 2 }], tg: [{ dm: 120, ht: 0 }, { dm: 80, ht: 1 }] },
  }));
  const file = path.join(out, "miss.html");
  execFileSync(tool, ["view", "skill_20001", sceneFile, "--random", "high", "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
  const data = pageData(file);
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(file).href);
  const header = await page.locator("header").textContent();
  check((await page.locator("#source").textContent()) === "scene " + sceneFile && header.includes("random high") &&
        header.includes("starts at 10") && header.includes(data.records.length + " records"), "miss: the header names the scene, the random source, the start and the records", header);
  await page.locator("#fold-all").click();
  const missed = await page.$$eval(".mark.missed", (ms) => ms.map((m) => [m.dataset.label, m.dataset.actor, m.querySelector(".miss-tag text") && m.querySelector(".miss-tag text").textContent]));
  const onFoe = (id) => id === "foe" || data.lanes.some((l) => l.id === id && l.owner === "foe");
  check(missed.length >= 2 && missed.some(([l]) => l === "hurt3 120") && missed.every(([, a, tag]) => onFoe(a) && tag === "miss"),
        "miss: what the call shows on foe is labelled miss, and only that", JSON.stringify(missed));
  const display = page.locator('.mark.missed[data-label="hurt3 120"]');
  await display.hover();
  check((await page.locator("#tip").textContent()).includes("a miss (ht 0)"), "miss: the hover tells the miss and its ht", await page.locator("#tip").textContent());
  const number = data.frames.actors.find((a) => a.kind === "text" && a.owner === "foe");
  const numberMark = data.marks.find((m) => data.lanes[m.lane].id === number.id && m.cls === "life");
  await page.evaluate((t) => window.battlefx.setTime(t), numberMark.t + 0.2);
  const tag = page.locator(`#stage [data-actor="${number.id}"] .miss`);
  check((await tag.count()) === 1 && (await tag.textContent()) === "miss", "miss: the number on the stage says miss beside it");
  // Over the other numbers and the HP labels: the numbers are drawn after every unit.
  const order = await page.$$eval("#world > .actor", (gs) => gs.map((g) => g.classList.contains("text")));
  check(order.includes(true) && order.indexOf(true) > order.lastIndexOf(false), "miss: the numbers are drawn over the units", JSON.stringify(order));
  // No number covers a unit's HP label, at every frame of the numbers' lives.
  const texts = data.frames.actors.filter((a) => a.kind === "text");
  const covered = [];
  for (let f = Math.min(...texts.map((a) => a.first)); f <= Math.max(...texts.map((a) => a.last)); f += 3) {
    await page.locator("#scrub").fill(String(f));
    const hit = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect();
      const labels = [...document.querySelectorAll("#stage .hp-label")].map(box);
      return [...document.querySelectorAll("#stage .actor.text")].filter((n) => labels.some((l) => {
        const b = box(n);
        return b.left < l.right && l.left < b.right && b.top < l.bottom && l.top < b.bottom;
      })).map((n) => n.dataset.actor);
    });
    if (hit.length) covered.push(f + ": " + hit.join(","));
  }
  check(covered.length === 0, "miss: no number covers an HP label", covered.slice(0, 5).join("; "));
  check(errors.length === 0, "miss: no script error", errors.join("; "));
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(out, "miss.png"), fullPage: true });
  await page.close();
}
// The demo battle's page: one page for every action of the battle, whose stage shows the HP
// that the battle leaves.
{
  const file = path.join(out, "battle.html");
  execFileSync(tool, ["battle", "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
  const data = pageData(file);
  const battle = JSON.parse(execFileSync(tool, ["battle", "--json"], { encoding: "utf8" }));
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const requests = [];
  page.on("request", (r) => { if (!r.url().startsWith("file:")) requests.push(r.url()); });
  await page.goto(pathToFileURL(file).href);
  await logWeight(page, file, "the demo battle");
  const lanes = await page.$$eval(".lane-label", (gs) => gs.map((g) => g.querySelector("title").textContent));
  for (const want of ["stage", "hero", "pet", "foe", "foe2"]) check(lanes.includes(want), "battle: lane " + want, lanes.join(" | "));
  const marks = await page.locator(".mark").count();
  check(marks === data.marks.length && data.records.length === battle.records.length,
        "battle: every record of every action is drawn", marks + " of " + data.marks.length);
  const labels = await page.$$eval(".mark", (ms) => ms.map((m) => m.dataset.label));
  for (const want of ["+ buff 920010", "+ buff 920090", "−120 HP", "−30 HP"])
    check(labels.includes(want), "battle: mark " + want);
  // After the last action every unit shows its final HP, on the stage and in playback's frames.
  const end = data.end;
  await page.locator("#scrub").fill(String(frameOf(data, end)));
  for (const [unit, hp] of Object.entries(battle.hp)) {
    const shown = await page.locator(`#stage [data-actor="${unit}"]`).getAttribute("data-hp");
    check(parseFloat(shown) === hp && played(data, unit, end).hp === hp, `battle: ${unit} ends with ${hp} HP`, shown);
  }
  // Between the pet's blades and the tick, foe2 has lost only the blades' 80.
  const tick = battle.actions.find((a) => a.kind === "tick" && a.buff === "920090");
  check(played(data, "foe2", tick.start - 0.01).hp === 820, "battle: foe2 before its tick", played(data, "foe2", tick.start - 0.01).hp);
  // A band per action, naming it and its units, from its start.
  const bands = await page.$$eval(".action-band", (gs) => gs.map((g) => ({ name: g.dataset.name, t: parseFloat(g.dataset.t),
    text: g.querySelector("title").textContent, x: g.querySelector("rect").getBoundingClientRect().left })));
  check(bands.length === data.actions.length && bands.length >= 5, "battle: a band per action", bands.length + " of " + data.actions.length);
  check(bands.length > 0 && bands[0].text.startsWith("attack_10020  hero → foe"), "battle: the first band names attack_10020 and its units", bands.length && bands[0].text);
  const calls = battle.actions.filter((a) => a.kind === "call");
  check(calls.every((c) => bands.some((b) => b.name === c.name && Math.abs(b.t - c.start) < 1e-9)), "battle: every call has its band at its start",
        JSON.stringify(calls.map((c) => [c.name, c.start])));
  check((await page.locator(".hp-line").count()) === data.marks.filter((m) => m.cls === "event" && /HP$/.test(m.label)).length,
        "battle: a line across the lanes at each HP event");
  check((await page.locator("#source").textContent()) === "the demo battle" && (await page.locator("#random").textContent()) === "seed 1",
        "battle: the header names the demo battle and its seed", await page.locator("header").textContent());
  check(errors.length === 0, "battle: no script error", errors.join("; "));
  check(requests.length === 0, "battle: nothing fetched from the network", requests.join(" "));
  await page.locator("#scrub").fill(String(frameOf(data, 2.0)));
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(out, "battle.png"), fullPage: true });
  await page.close();
}
// Names that are markup: units named "<!--<script>" (which, raw in the data, would make the parser
// swallow the page's own script) and "</script><script>alert(1)</script>", and a buff string of
// both. The page draws as any other, showing the names as they stand, and runs no script of theirs.
{
  const hero = "<!--<script>", foe = "</script><script>alert(1)</script>";
  const sceneFile = path.join(out, "markup_names.json");
  fs.writeFileSync(sceneFile, JSON.stringify({
    units: { [hero]: { x: 200, z: 150 }, [foe]: { x: 700, z: 150, facing: -1 } },
    sponsors: [hero], targets: [foe],
    params: { sp: [{ acel: 2 }], tg: [{ dm: 120, ht: 1, kz: 0, ba: { "920010": hero + " & " + foe } }] },
  }));
  const file = path.join(out, "markup_names.html");
  execFileSync(tool, ["view", "ac_0", sceneFile, "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
  const data = pageData(file);
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  const errors = [], dialogs = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("dialog", (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(pathToFileURL(file).href);
  // The groups of units so named unfold, and a link to them opens them unfolded.
  await page.locator("#fold-all").click();
  const openHash = await page.evaluate(() => location.hash);
  const linked = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  linked.on("pageerror", (e) => errors.push(String(e)));
  await linked.goto(pathToFileURL(file).href + openHash);
  const opened = await linked.evaluate(() => window.battlefx.open());
  const owners = [...new Set(data.lanes.filter(isFx).map((l) => l.owner))];
  check(owners.includes(foe) && JSON.stringify(opened.slice().sort()) === JSON.stringify(owners.sort()) && /open=/.test(openHash),
        "markup names: a link opens their groups unfolded", openHash + " " + JSON.stringify(opened));
  await linked.close();
  const lanes = await page.$$eval(".lane-label", (gs) => gs.map((g) => g.querySelector("title").textContent));
  for (const want of ["stage", hero, foe]) check(lanes.includes(want), "markup names: lane " + want, lanes.join(" | "));
  check(lanes.length === data.lanes.length, "markup names: every lane is drawn", lanes.length + " of " + data.lanes.length);
  const shownNames = await page.$$eval(".lane-label text", (ts) => ts.map((t) => t.textContent));
  check(shownNames.includes(hero) && shownNames.includes(foe), "markup names: the lane labels show the names", shownNames.join(" | "));
  check((await page.locator(".mark").count()) === data.marks.length, "markup names: every record is drawn");
  await page.locator("#scrub").fill(String(frameOf(data, 0.7)));
  const units = await page.$$eval("#stage .actor.unit", (gs) => gs.map((g) => g.dataset.actor));
  check(units.includes(hero) && units.includes(foe), "markup names: both units on the stage", units.join(" | "));
  const rows = await page.$$eval("#state tbody tr", (trs) => trs.map((tr) => tr.dataset.actor));
  check(rows.includes(hero) && rows.includes(foe), "markup names: both units in the state table", rows.join(" | "));
  check((await page.locator("script").count()) === 2, "markup names: the page's two scripts and no other");
  check((await page.title()) === "ac_0 · battlefx", "markup names: the title", await page.title());
  check(errors.length === 0, "markup names: no script error", errors.join("; "));
  check(dialogs.length === 0, "markup names: no script of the names runs", dialogs.join("; "));
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(out, "markup_names.png"), fullPage: true });
  await page.close();
}
// Units that stand close: their HP labels do not run into each other, however the labels are
// placed, and a number clear of them stays clear of the one placed a line up.
{
  const sceneFile = path.join(out, "close_units.json");
  fs.writeFileSync(sceneFile, JSON.stringify({
    units: { hero: { x: 200, z: 150, hp: 100 }, foe: { x: 260, z: 150, facing: -1, hp: 1000 }, foe2: { x: 800, z: 150, facing: -1 } },
    sponsors: ["hero"], targets: ["foe"], params: { sp: [{ acel: 2 }], tg: [{ dm: 120, ht: 1 }] },
  }));
  const file = path.join(out, "close_units.html");
  execFileSync(tool, ["view", "ac_0", sceneFile, "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
  const data = pageData(file);
  const errors = [];
  for (const viewport of [{ width: 1600, height: 1000 }, { width: 390, height: 844 }]) {
    const page = await browser.newPage({ viewport });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(pathToFileURL(file).href + "#t=" + data.start);
    const seen = [];
    // At the start they stand 60 apart; later the hero strikes the foe from beside it.
    for (const t of [data.start, 0.7]) {
      await page.evaluate((at) => window.battlefx.setTime(at), t);
      const boxes = await page.$$eval("#stage .hp-label", (ts) => ts.map((e) => {
        const r = e.getBoundingClientRect();
        return { text: e.textContent, x0: r.left, x1: r.right, y0: r.top, y1: r.bottom };
      }));
      const units = await page.$$eval("#stage .actor.unit", (gs) => Object.fromEntries(gs.map((g) => [g.dataset.actor, +g.dataset.x])));
      const crossing = [];
      boxes.forEach((a, i) => boxes.slice(i + 1).forEach((b) => {
        if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) crossing.push(a.text + " × " + b.text);
      }));
      seen.push(units);
      check(boxes.length === 3 && crossing.length === 0, `close units at ${t} s (${viewport.width} px): the HP labels do not overlap`,
            JSON.stringify({ crossing, boxes }));
    }
    check(Math.abs(seen[0].foe - seen[0].hero) === 60, "close units: the hero and the foe stand 60 apart at the start", JSON.stringify(seen[0]));
    await page.evaluate((at) => window.battlefx.setTime(at), data.start);
    await page.locator("#stage").screenshot({ path: path.join(out, `close_units-${viewport.width}.png`) });
    await page.close();
  }
  check(errors.length === 0, "close units: no script error", errors.join("; "));
}
// Keys of the address the page does not know are kept, in their order, after its own, whatever
// writes the address (a scrub, a zoom, a fold).
{
  const file = path.join(out, "address_keys.html");
  execFileSync(tool, ["view", "ac_0", "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(file).href + "#note=a%20b&t=0.5&flag&hide=sound&x=1,2");
  const hash = () => page.evaluate(() => location.hash);
  check((await hash()) === "#t=0.5&hide=sound&note=a%20b&flag&x=1,2", "address keys: the page's view first, the others after in their order", await hash());
  await page.evaluate(() => window.battlefx.setTime(0.8));
  await page.locator("#zoom-in").click();
  await page.locator('.group-label[data-group="foe"]').click();
  check(/^#t=0\.8&zoom=[0-9.]+&open=foe&hide=sound&note=a%20b&flag&x=1,2$/.test(await hash()), "address keys: kept through a scrub, a zoom and a fold", await hash());
  check(errors.length === 0, "address keys: no script error", errors.join("; "));
  await page.close();
}
// Every registered choreography: its page opens without a script error and draws every lane
// and every record, whatever its trace holds.
{
  const names = execFileSync(tool, ["list"], { encoding: "utf8" }).trim().split("\n").map((l) => l.split("\t")[0]);
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const sweep = path.join(out, "every");
  fs.mkdirSync(sweep, { recursive: true });
  let drawn = 0;
  for (const name of names) {
    const file = path.join(sweep, name + ".html");
    execFileSync(tool, ["view", name, "-o", file], { stdio: ["ignore", "ignore", "inherit"] });
    const data = pageData(file);
    errors.length = 0;
    await page.goto(pathToFileURL(file).href);
    const { labels, folded } = await foldedLanes(page);
    const lanes = labels + folded;
    const marks = await page.locator(".mark").count();
    const ok = errors.length === 0 && lanes === data.lanes.length && marks === data.marks.length;
    check(ok, name + ": the page draws every lane and record", errors.join("; ") + ` lanes ${lanes}/${data.lanes.length} marks ${marks}/${data.marks.length}`);
    if (ok) drawn++;
  }
  console.log(`${drawn} of ${names.length} registered choreographies drawn`);
  await page.close();
}
await browser.close();

console.log(`screenshots in ${out}`);
process.exit(finish());
