/*
 * Builds the HTML and the event-stream text by which a browser page follows a watched battle run.
 * A rendered page comes in as a string; pageWithChanges puts in two JSON blocks and the comparison
 * script that reads them, and servedPage adds the script that listens for saves, with the run
 * number written into it. serverSentEvent frames the messages that second script reacts to, so the
 * event names and the run number have to agree between the two. The functions hold no shared
 * state: each takes views, copies what it needs and returns a new string. The comparison blocks go
 * ahead of the page's own data and the watch script goes at the end of the body, so in the browser
 * the panel comes first, then the page's script, then the watch.
 */
#include "watch_page.hpp"

#include "stage/report/page.hpp"

namespace battlefx::tool {

namespace {

// Listens on /events. "run": a newer run is served, so the page reloads, first putting the
// address, the page's time and the scroll position into sessionStorage, and puts them back once
// loaded. "error": the scene or script could not be run; the message shows in a box over the
// page, and the last good run stays beneath it until a save that runs reloads the page.
constexpr std::string_view kScript = R"(<script id="battlefx-watch">
(() => {
  const run = @@RUN@@;
  const key = "battlefx-watch " + location.pathname;
  try {
    const kept = JSON.parse(sessionStorage.getItem(key) || "null");
    sessionStorage.removeItem(key);
    if (kept) {
      if (typeof kept.time === "number" && window.battlefx && window.battlefx.setTime) window.battlefx.setTime(kept.time);
      window.scrollTo(kept.x || 0, kept.y || 0);
    }
  } catch (e) {}
  let box = null;
  function showError(text, heading) {
    if (!box) {
      box = document.createElement("div");
      box.id = "battlefx-watch-error";
      box.setAttribute("role", "alert");
      box.style.cssText = "position:fixed;top:0;left:0;right:0;z-index:2147483647;margin:0;padding:12px 16px;" +
        "background:#fff1f0;color:#5c0b0b;border-bottom:3px solid #d64545;box-shadow:0 2px 8px rgba(0,0,0,.25);" +
        "font:14px/1.45 ui-monospace,SFMono-Regular,Menlo,Consolas,monospace;white-space:pre-wrap;" +
        "overflow-wrap:anywhere;max-height:50vh;overflow:auto";
      const title = document.createElement("div");
      title.style.cssText = "font:600 14px/1.4 system-ui,sans-serif;margin-bottom:4px";
      title.className = "title";
      const message = document.createElement("div");
      message.className = "message";
      box.append(title, message);
      document.body.append(box);
    }
    box.querySelector(".title").textContent = heading || "Not run: the page shows the last good run";
    box.querySelector(".message").textContent = text;
  }
  function reload() {
    try {
      sessionStorage.setItem(key, JSON.stringify({
        hash: location.hash, x: window.scrollX, y: window.scrollY,
        time: window.battlefx && window.battlefx.time ? window.battlefx.time() : null }));
    } catch (e) {}
    location.reload();
  }
  const events = new EventSource("/events?run=" + run);
  events.addEventListener("run", (e) => { if (Number(e.data) !== run) reload(); });
  events.addEventListener("error", (e) => {
    if (typeof e.data === "string") showError(e.data);
    // A stream the server refused (too many pages follow the watch) is not tried again.
    else if (events.readyState === EventSource.CLOSED)
      showError("Too many pages follow this watch: close one and reload this page.",
                "This page no longer follows the saves");
  });
})();
</script>
)";

// The changes from the earlier run, read from the data blocks before it. A panel at the top of the
// page lists them; clicking one scrubs to its time (in this run, or in the earlier where this run
// has none) and points at its mark. On the timeline the earlier run's marks are drawn faint and
// dashed under this run's, in the lanes of the actors they match, wherever they are not where
// this run has them; each moved, changed or added mark is outlined with a badge ("+0.4 s"), a
// removed one on its ghost, and hovering tells the change as the panel does. "show earlier run"
// hides the ghost and keeps that in the address ("ghost=0") beside the page's own view.
//
// In a folded group of effects and numbers the earlier run's marks of its lanes go in the group's
// summary lane, thin as its marks are; a kind the page's filter hides is hidden here too, and a
// change clicked in the panel whose mark is in a folded group unfolds it through the page.
//
// It runs before the page's script, so that the panel is in before the page lays itself out, and
// draws once the page is drawn, again on each battlefx-timeline event the page sends when it has
// drawn its timeline anew (zoom, fit, fold, filter), finding lanes and marks by their elements and
// times by battlefx.x. The page keeps "ghost=0" in its address as a key it does not know.
constexpr std::string_view kChangesScript = R"page(<style>
  #changes-panel { margin: 0 0 12px; padding: 8px 12px; background: #fff; border: 1px solid #dde3ea; border-radius: 6px; }
  #changes-panel .changes-head { display: flex; flex-wrap: wrap; gap: 4px 14px; align-items: baseline; margin: 0 0 6px; }
  #changes-panel h2 { margin: 0; }
  #changes-panel .ghost-toggle { display: inline-flex; gap: 4px; align-items: center; cursor: pointer; }
  #changes-panel .ghost-legend { display: flex; flex-wrap: wrap; gap: 4px 12px; color: #6b7785; font-size: 12px; }
  #changes-panel .ghost-legend span::before { content: ""; display: inline-block; width: 14px; height: 8px; margin-right: 4px;
    vertical-align: 0; border-radius: 2px; border: 2px solid var(--c); }
  #changes-panel .ghost-legend span.earlier::before { border: 1.5px dashed #7b8794; background: rgba(123,135,148,.2); }
  #changes-panel ul { list-style: none; margin: 0; padding: 0; max-height: 220px; overflow: auto; font-size: 13px; }
  #changes-panel li { padding: 3px 6px; margin-bottom: 3px; border-left: 3px solid #8a96a3; background: #f6f8fa;
    cursor: pointer; overflow-wrap: anywhere; }
  #changes-panel li.moved { border-color: #d9822b; } #changes-panel li.changed { border-color: #3a78c2; }
  #changes-panel li.added { border-color: #3f9c35; } #changes-panel li.removed { border-color: #d64545; }
  #changes-panel li.none { cursor: default; border-color: #3f9c35; }
  #changes-panel li.focused { background: #e6eef8; }
  #changes-panel .kind { font-weight: 600; margin-right: 6px; }
  .ghost-hidden #ghost, .ghost-hidden #ghost-changes .of-earlier { display: none; }
  #ghost .ghost-mark { cursor: pointer; }
  #ghost .ghost-mark:hover rect { stroke-opacity: 1; fill-opacity: .35; }
  #ghost-changes .change-badge { cursor: pointer; }
  #ghost-changes .change-outline.focused { stroke-width: 3.5; animation: ghost-focus 0.6s ease-in-out 3 alternate; }
  @keyframes ghost-focus { to { stroke-opacity: 0.25; } }
  #tip .change { display: block; margin-top: 4px; font: 600 12.5px/1.35 system-ui, sans-serif; white-space: normal; color: #ffd08a; }
</style>
<script id="battlefx-changes-panel">
(() => {
  const KEY = "ghost";
  let shown = !/(?:^#|&)ghost=0(?:&|$)/.test(location.hash);
  // "ghost=0" in the address while the ghost is hidden, after the page's own view: the page
  // carries keys it does not know through when it writes the address.
  const keepInAddress = () => {
    const parts = location.hash.replace(/^#/, "").split("&").filter((p) => p && p.split("=")[0] !== KEY);
    if (!shown) parts.push(KEY + "=0");
    const hash = parts.length ? "#" + parts.join("&") : "";
    if (location.hash !== hash) history.replaceState(history.state, "", hash || location.pathname + location.search);
  };

  // The panel goes in at once, before the page's own script lays the page out and the watch
  // mode's puts back the scroll position; the timeline is drawn on once the page has drawn it.
  (() => {
    const D = JSON.parse(document.getElementById("battlefx-changes").textContent);
    const G = JSON.parse(document.getElementById("battlefx-ghost").textContent);
    const changes = D.diff.changes;
    const num = (x) => String(Math.round(x * 1e6) / 1e6);
    const shift = (c) => c.shift !== undefined ? "  (" + (c.shift > 0 ? "+" : "") + num(c.shift) + " s)" : "";
    const text = (c) => {
      switch (c.kind) {
        case "moved": return c.what + "  " + num(c.before) + " → " + num(c.after) + shift(c);
        case "changed": return c.what + " at " + num(c.after ?? c.before) + ": " + (c.valuesBefore || "") + " → " +
          (c.valuesAfter || "") + (c.before !== c.after ? shift(c) : "");
        case "added": return c.what + " at " + num(c.after);
        case "removed": return c.what + " at " + num(c.before) + " (before)";
        default: return "duration " + num(c.before) + " → " + num(c.after) + shift(c);
      }
    };
    const colourOf = { moved: "#d9822b", changed: "#3a78c2", added: "#3f9c35", removed: "#d64545" };
    // The badge on a change's mark: its shift, or what it is.
    const badgeOf = (c) => c.kind === "added" ? "added" : c.kind === "removed" ? "removed" :
      c.shift !== undefined && Math.abs(c.shift) > 1e-9 ? (c.shift > 0 ? "+" : "−") + num(Math.abs(c.shift)) + " s" : "changed";
    const byAfter = new Map(), byBefore = new Map();
    changes.forEach((c, k) => {
      if (c.recordAfter !== null && c.recordAfter !== undefined) byAfter.set(c.recordAfter, k);
      if (c.recordBefore !== null && c.recordBefore !== undefined && c.kind === "removed") byBefore.set(c.recordBefore, k);
    });
    const timeOf = (c) => c.kind === "duration" ? null : (c.after ?? c.before);
    let focused = null;
    let focus = () => {};

    // ---- the panel ----
    const panel = document.createElement("section");
    panel.id = "changes-panel";
    const head = document.createElement("div");
    head.className = "changes-head";
    const title = document.createElement("h2");
    const named = document.createElement("span");
    named.style.textTransform = "none";
    named.textContent = D.against;
    title.append(changes.length ? "Changes from " : "No changes from ", named, changes.length ? " (" + changes.length + ")" : "");
    const toggle = document.createElement("label");
    toggle.className = "ghost-toggle";
    const box = document.createElement("input");
    box.type = "checkbox";
    box.id = "ghost-toggle";
    box.checked = shown;
    toggle.append(box, "show earlier run");
    toggle.title = "the run on " + D.against + ", faint and dashed under this one on the timeline";
    const legend = document.createElement("div");
    legend.className = "ghost-legend";
    for (const [cls, name] of [["earlier", "earlier run"], ["moved", "moved"], ["changed", "changed"], ["added", "added"],
                               ["removed", "removed"]]) {
      const s = document.createElement("span");
      s.className = cls;
      if (colourOf[cls]) s.style.setProperty("--c", colourOf[cls]);
      s.textContent = name;
      legend.append(s);
    }
    head.append(title, toggle, legend);
    const list = document.createElement("ul");
    const items = changes.map((c, k) => {
      const item = document.createElement("li");
      item.className = c.kind;
      item.dataset.change = k;
      const kind = document.createElement("span");
      kind.className = "kind";
      kind.textContent = c.kind;
      item.append(kind, document.createTextNode(text(c)));
      if (timeOf(c) !== null) item.addEventListener("click", () => focus(k));
      else item.style.cursor = "default";
      list.append(item);
      return item;
    });
    panel.append(head, list);
    const main = document.querySelector("main");
    (main || document.body).prepend(panel);
    const showGhost = () => {
      document.body.classList.toggle("ghost-hidden", !shown);
      keepInAddress();
    };
    box.addEventListener("change", () => { shown = box.checked; showGhost(); });
    showGhost();

    // ---- the timeline ----
    const timeline = () => {
      const B = window.battlefx;
      if (!B) {  // the page's script did not run: there is no timeline to draw on
        for (const item of items) item.style.cursor = "default";
        return;
      }
      const NS = "http://www.w3.org/2000/svg";
      const el = (tag, attrs, parent) => {
        const e = document.createElementNS(NS, tag);
        for (const k in attrs) e.setAttribute(k, attrs[k]);
        if (parent) parent.appendChild(e);
        return e;
      };
      const tl = document.getElementById("timeline"), labels = document.getElementById("labels");
      const wrap = document.getElementById("timeline-wrap"), scroller = document.getElementById("timeline-box");
      const tip = document.getElementById("tip");
      if (!tl || !labels || !tip) return;
      const measure = document.createElement("canvas").getContext("2d");
      measure.font = "11px system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif";
      const tw = (s) => measure.measureText(s).width;
      const markOf = new Map();
      for (const m of B.data.marks) markOf.set(m.record, m);
      const line = (c) => {
        const s = document.createElement("span");
        s.className = "change";
        s.textContent = c.kind + "  " + text(c);
        return s;
      };
      const placeTip = (ev) => {
        const w = tip.offsetWidth, h = tip.offsetHeight;
        tip.style.left = Math.max(4, Math.min(ev.clientX + 14, window.innerWidth - w - 8)) + "px";
        tip.style.top = Math.max(4, ev.clientY + 16 + h > window.innerHeight ? ev.clientY - h - 10 : ev.clientY + 16) + "px";
      };
      // The tip of what only this script draws: a sentence and the change.
      const hover = (node, say, c) => {
        node.addEventListener("mouseenter", (ev) => {
          tip.textContent = "";
          const b = document.createElement("b");
          b.textContent = say;
          tip.append(b);
          if (c) tip.append(line(c));
          tip.hidden = false;
          placeTip(ev);
        });
        node.addEventListener("mousemove", placeTip);
        node.addEventListener("mouseleave", () => { tip.hidden = true; });
      };
      const same = (a, b) => Math.abs(a - b) < 1e-9;
      // Boxes [x0, y0, x1, y1] kept by where they are (bands of 8 px by 256 px), to ask quickly
      // whether a box runs into one of them.
      const grid = () => {
        const cells = new Map();
        const each = (x0, y0, x1, y1, f) => {
          for (let r = Math.floor(y0 / 8); r <= Math.floor(y1 / 8); r++)
            for (let c = Math.floor(x0 / 256); c <= Math.floor(x1 / 256); c++) if (f(r + "," + c)) return true;
          return false;
        };
        return {
          add: (b) => { each(b[0], b[1], b[2], b[3], (k) => { if (!cells.has(k)) cells.set(k, []); cells.get(k).push(b); }); },
          hits: (x0, y0, x1, y1) => each(x0, y0, x1, y1, (k) =>
            (cells.get(k) || []).some((b) => x0 < b[2] && b[0] < x1 && y0 < b[3] && b[1] < y1)),
        };
      };

      function draw() {
        for (const old of tl.querySelectorAll("#ghost, #ghost-changes")) old.remove();
        const marks = tl.querySelector("#marks");
        if (!marks) return;
        const pxs = B.zoom(), X = B.x;
        // A kind the page's filter hides is hidden in the earlier run too.
        const hiddenKinds = new Set(B.hidden()), opened = new Set(B.open());
        const laneById = new Map(B.data.lanes.map((l) => [l.id, l]));
        const kindOf = (g) => B.kindOf(g.cls, g.gone !== undefined ? g.goneKind : (laneById.get(g.lane) || {}).kind);
        // This run's marks as drawn, by record.
        const drawn = new Map();
        for (const n of marks.querySelectorAll(".mark")) {
          const r = n.querySelector("rect");
          if (!r) continue;
          drawn.set(Number(n.dataset.record), { node: n, rect: r, x: +r.getAttribute("x"), y: +r.getAttribute("y"),
            w: +r.getAttribute("width"), h: +r.getAttribute("height"), compact: n.classList.contains("compact") });
        }
        // What this run draws, labels and all: a ghost's label goes only where it is free. The boxes
        // are read from the shapes' own attributes (asking the browser for each one's box would take
        // seconds on a long run).
        // Each of a lane's marks, labels and ticks takes its own box; the lane's background none.
        const taken = grid();
        const spread = (e, b) => {
          const a = (k) => parseFloat(e.getAttribute(k)) || 0;
          let box = null;
          if (e.tagName === "rect") box = [a("x"), a("y"), a("x") + a("width"), a("y") + a("height")];
          else if (e.tagName === "text") box = [a("x"), a("y") - 7, a("x") + tw(e.textContent), a("y") + 7];
          else if (e.tagName === "line") box = [Math.min(a("x1"), a("x2")), Math.min(a("y1"), a("y2")), Math.max(a("x1"), a("x2")),
                                                Math.max(a("y1"), a("y2"))];
          else if (e.tagName === "g") for (const c of e.children) spread(c, b);
          if (box) for (let i = 0; i < 4; i++) b[i] = i < 2 ? Math.min(b[i], box[i]) : Math.max(b[i], box[i]);
        };
        for (const layer of marks.children) {
          for (const n of layer.children) {
            if (n.classList.contains("lane-bg")) continue;
            const b = [Infinity, Infinity, -Infinity, -Infinity];
            spread(n, b);
            if (b[2] > b[0]) taken.add(b);
          }
        }
        const free = (x0, y0, x1, y1) => !taken.hits(x0, y0, x1, y1);
        const fillOf = (cls) => {
          const r = marks.querySelector(".mark." + cls + " rect");
          return r ? r.getAttribute("fill") : "#7b8794";
        };
        // A lane's first row, by its background: its marks stand 5 px below its top.
        const rowOf = new Map();
        for (const lane of marks.querySelectorAll(".lane[data-actor]")) {
          const bg = lane.querySelector("rect.lane-bg");
          if (bg) rowOf.set(lane.dataset.actor, +bg.getAttribute("y") + 5);
        }
        // A folded group's summary lane, and the y of each kind's strip in it: where this run's
        // marks of that kind are, a kind it has none of on a strip of its own below them while the
        // lane has room (on the last strip when it has none).
        const summaries = new Map();
        for (const lane of marks.querySelectorAll(".group-lane[data-group]:not(.open)")) {
          const bg = lane.querySelector("rect.lane-bg");
          if (!bg) continue;
          const strips = new Map();
          let h = 5;
          for (const n of lane.querySelectorAll(".mark.compact")) {
            const r = n.querySelector("rect");
            if (r && !strips.has(n.dataset.kind)) strips.set(n.dataset.kind, +r.getAttribute("y"));
            if (r) h = +r.getAttribute("height");
          }
          summaries.set(lane.dataset.group, { strips: strips, h: h, top: +bg.getAttribute("y"), bottom: +bg.getAttribute("y") + +bg.getAttribute("height") });
        }
        const stripOf = (s, kind) => {
          if (!s.strips.has(kind)) {
            const ys = Array.from(s.strips.values()), step = s.h + 2;
            const next = ys.length ? Math.max(...ys) + step : s.top + 5;
            s.strips.set(kind, next + s.h <= s.bottom - 3 ? next : (ys.length ? Math.max(...ys) : s.top + 5));
          }
          return s.strips.get(kind);
        };
        // The summary a ghost goes in while its group is folded: its lane's group, or, for an
        // effect or text this run does not make, its owner's.
        const summaryOf = (g) => {
          const group = g.gone !== undefined ? g.lane : B.groupOf(g.lane);
          return group !== null && !opened.has(group) ? summaries.get(group) || null : null;
        };
        const ghost = el("g", { id: "ghost" });
        marks.before(ghost);
        const over = el("g", { id: "ghost-changes" });
        marks.after(over);
        const badges = grid();
        const badge = (x, y, c, k, earlier) => {
          const s = badgeOf(c), w = tw(s) * 0.85 + 8;
          const bx = x - w + 4, by = y - 7;
          if (badges.hits(bx, by, bx + w, by + 11)) return;  // one over another could not be read
          badges.add([bx, by, bx + w, by + 11]);
          const g = el("g", { class: "change-badge " + c.kind + (earlier ? " of-earlier" : ""), "data-change": k }, over);
          el("rect", { x: bx, y: by, width: w, height: 11, rx: 5.5, fill: colourOf[c.kind], stroke: "#fff", "stroke-width": 1 }, g);
          const t = el("text", { x: bx + w / 2, y: by + 5.8, "text-anchor": "middle", "dominant-baseline": "middle", "font-size": 8.5,
            "font-weight": 700, fill: "#fff" }, g);
          t.textContent = s;
          hover(g, c.kind + " " + c.what, c);
          g.addEventListener("click", () => focus(k));
        };
        // Outlines of one row that touch, of one kind and badge (a number's shake moved as a whole),
        // are drawn as one, which names all their changes and records.
        const rows = new Map();
        const outline = (x, y, w, h, c, k, record, earlier) => {
          const key = [c.kind, earlier, badgeOf(c), y, h].join("|");
          if (!rows.has(key)) rows.set(key, []);
          rows.get(key).push({ x: x, y: y, w: w, h: h, c: c, earlier: earlier, changes: [].concat(k), records: [record] });
        };
        const drawOutlines = () => {
          const outlines = [];
          for (const row of rows.values()) {
            row.sort((a, b) => a.x - b.x);
            for (const o of row) {
              const last = outlines.length ? outlines[outlines.length - 1] : null;
              if (last && last.row === row && o.x <= last.x + last.w + 3) {
                last.w = Math.max(last.w, o.x + o.w - last.x);
                last.changes.push(...o.changes);
                last.records.push(...o.records);
              } else outlines.push(Object.assign(o, { row: row }));
            }
          }
          for (const o of outlines) {
            el("rect", { x: o.x - 2, y: o.y - 2, width: o.w + 4, height: o.h + 4, rx: 5, fill: "none", stroke: colourOf[o.c.kind],
              "stroke-width": 2, "stroke-dasharray": o.earlier ? "4 2" : "none", "pointer-events": "none",
              class: "change-outline " + o.c.kind + (o.earlier ? " of-earlier" : ""), "data-change": o.changes.join(" "),
              "data-record": o.records.join(" ") }, over);
            badge(o.x + o.w, o.y, o.c, o.changes[0], o.earlier);
          }
        };
        // The rows of each lane: where this run draws its marks, the first by the lane's label.
        const rowsOf = new Map();
        for (const [record, d] of drawn) {
          if (d.compact) continue;
          const m = markOf.get(record), lane = m && B.data.lanes[m.lane];
          if (!lane) continue;
          if (!rowsOf.has(lane.id)) rowsOf.set(lane.id, new Set());
          rowsOf.get(lane.id).add(d.y);
        }
        for (const [id, y] of rowOf) {
          const ys = Array.from(rowsOf.get(id) || []).filter((v) => v >= y - 4).concat([y]).sort((a, b) => a - b);
          rowsOf.set(id, ys.filter((v, i) => i === 0 || v - ys[i - 1] > 4));
        }
        // An effect or text this run does not make shows as its life on the stage, with what it did.
        const lifeOf = new Map(), folded = new Map();
        for (const g of G.marks) if (g.gone !== undefined && g.cls === "life") lifeOf.set(g.gone, g);
        for (const g of G.marks) {
          if (g.gone === undefined || g.cls === "life" || !lifeOf.has(g.gone)) continue;
          if (!folded.has(g.gone)) folded.set(g.gone, []);
          folded.get(g.gone).push(g);
        }
        const ends = new Map();  // per lane, the right end of each row taken by ghosts of their own
        let right = 0;
        // In a folded group's summary a ghost is drawn as the marks there are: a thin strip at its
        // time and length, without its label.
        const drawOne = (g, now, y, h, compact) => {
          const m = g.match !== null ? markOf.get(g.match) : null;
          const bar = g.len > 0;
          // A marker keeps its place beside those of its moment: it moved with them.
          const x = compact ? (bar ? X(g.t) : X(g.t) - 1.5) : X(g.t) + (now && m && !bar ? now.x - X(m.t) : 0);
          const w = compact ? (bar ? Math.max(g.len * pxs, 2) : 3) : bar ? Math.max(g.len * pxs, 3) : tw(g.label) + 10;
          const k = byBefore.get(g.record);
          const c = k !== undefined ? changes[k] : (g.match !== null ? changes[byAfter.get(g.match)] : undefined);
          if (!m || !same(m.t, g.t) || !same(m.len, g.len)) {
            const colour = g.colour || (now && now.rect.getAttribute("fill")) || fillOf(g.cls);
            const node = el("g", { class: "ghost-mark " + (bar ? "bar " : "point ") + (compact ? "compact " : "") + g.cls + (c ? " " + c.kind : ""),
              "data-record": g.record, "data-t": g.t, "data-label": g.label, "data-match": g.match === null ? "" : g.match,
              "data-kind": kindOf(g), "data-lane": g.lane }, ghost);
            if (compact) {
              el("rect", { x: x, y: y, width: w, height: h, rx: 1, fill: colour, "fill-opacity": bar ? 0.25 : 0.5, stroke: colour,
                "stroke-opacity": 0.9, "stroke-width": 1, "stroke-dasharray": bar ? "3 2" : "none" }, node);
            } else {
              if (!bar) el("line", { x1: x, y1: y - 2, x2: x, y2: y + h + 1, stroke: "#52606d", "stroke-opacity": 0.6,
                "stroke-dasharray": "2 2" }, node);
              el("rect", { x: x, y: y, width: w, height: h, rx: bar ? 3 : 8, fill: colour, "fill-opacity": 0.2, stroke: colour,
                "stroke-opacity": 0.85, "stroke-width": 1.2, "stroke-dasharray": "4 3" }, node);
            }
            if (!compact && (!bar || tw(g.label) + 8 <= w) && free(x + 2, y + 2, x + 6 + tw(g.label), y + h - 2)) {
              const t = el("text", { x: x + (bar ? 4 : 6), y: y + h / 2 + 1, "font-size": 11, "dominant-baseline": "middle",
                fill: "#52606d", "fill-opacity": 0.9 }, node);
              t.textContent = g.label;
              taken.add([x + 2, y + 2, x + 6 + tw(g.label), y + h - 2]);  // nor over another ghost's
            }
            const with_ = folded.get(g.cls === "life" ? g.gone : undefined) || [];
            hover(node, "earlier run: " + g.say + (with_.length ? " (and " + with_.length + " records on it, this run has none)" : ""), c);
            node.addEventListener("click", () => B.setTime(g.t));
            if (k !== undefined) {
              const ks = [k];
              for (const f of with_) if (byBefore.has(f.record)) ks.push(byBefore.get(f.record));
              outline(x, y, w, h, c, ks, g.record, true);
            }
            right = Math.max(right, x + w);
          }
          // An animation's events that this run has elsewhere, or not at all (a summary shows none).
          for (const [name, t] of compact ? [] : g.events || []) {
            if (m && (m.events || []).some(([n2, t2]) => n2 === name && same(t2, t))) continue;
            const ex = X(t);
            const tick = el("g", { class: "ghost-event of-earlier", "data-name": name, "data-t": t }, over);
            el("line", { x1: ex, y1: y - 1, x2: ex, y2: y + h + 2, stroke: "#1f5f1f", "stroke-opacity": 0.6, "stroke-width": 1.5,
              "stroke-dasharray": "2 2" }, tick);
            const label = el("text", { x: ex + 3, y: y + h / 2 + 1, "font-size": 9.5, "font-style": "italic", "dominant-baseline": "middle",
              fill: "#133d13", "fill-opacity": 0.6, stroke: "#fff", "stroke-width": 2.5, "paint-order": "stroke" }, tick);
            label.textContent = name;
            const moved = m && (m.events || []).find(([n2]) => n2 === name);
            hover(tick, "earlier run: event " + name + " of " + g.label + " at " + num(t) + " s" +
              (moved ? " (now at " + num(moved[1]) + " s)" : ""), null);
            right = Math.max(right, ex + 4 + tw(name));
          }
        };
        // Those matched go in the row of their mark in this run; the others take the rows of their
        // lane in time order, the first row that is free where they start (the last, when none is).
        // Those of a folded group go on their kind's strip of its summary.
        const alone = [];
        for (const g of G.marks) {
          if (hiddenKinds.has(kindOf(g))) continue;
          if (g.match === null) {
            if (g.gone !== undefined && g.cls !== "life" && lifeOf.has(g.gone)) continue;
            const s = summaryOf(g);
            if (s) drawOne(g, null, stripOf(s, kindOf(g)), s.h, true);
            else alone.push(g);
            continue;
          }
          const now = drawn.get(g.match);
          if (now) drawOne(g, now, now.y, now.h, now.compact);  // else its mark in this run is not drawn
        }
        alone.sort((a, b) => a.t - b.t || a.record - b.record);
        for (const g of alone) {
          const lane = rowsOf.has(g.lane) ? g.lane : "scene";
          const laneRows = rowsOf.get(lane);
          if (!laneRows || !laneRows.length) continue;
          if (!ends.has(lane)) ends.set(lane, []);
          const used = ends.get(lane);
          const x = X(g.t), w = g.len > 0 ? Math.max(g.len * pxs, 3) : tw(g.label) + 10;
          let r = used.findIndex((e) => e + 3 <= x);
          if (r < 0) r = used.length < laneRows.length ? used.length : laneRows.length - 1;
          used[r] = Math.max(used[r] ?? -Infinity, x + w);
          drawOne(g, null, laneRows[r], 16);
        }
        // Where the earlier run ended, when it ended elsewhere.
        if (typeof G.start === "number" && typeof G.duration === "number" && !same(G.start + G.duration, B.data.start + B.data.duration)) {
          const end = G.start + G.duration, ex = X(end);
          const ruler = tl.querySelector("#ruler .ruler-bg");
          const top = ruler ? +ruler.getAttribute("height") : 0;
          const g = el("g", { class: "ghost-end", "data-t": end }, ghost);
          el("line", { x1: ex, y1: 0, x2: ex, y2: +tl.getAttribute("height") || 0, stroke: "#d64545", "stroke-opacity": 0.45,
            "stroke-width": 1.5, "stroke-dasharray": "2 4" }, g);
          const t = el("text", { x: ex + 3, y: top + 11, "font-size": 10, fill: "#d64545", "fill-opacity": 0.75 }, g);
          t.textContent = "earlier end " + num(end);
          right = Math.max(right, ex + 8 + tw(t.textContent));
        }
        // This run's changed marks: outlined, with a badge, and the change told on hover.
        changes.forEach((c, k) => {
          if (c.recordAfter === null || c.recordAfter === undefined) return;
          const now = drawn.get(c.recordAfter);
          if (!now) return;
          outline(now.x, now.y, now.w, now.h, c, k, c.recordAfter, false);
          now.node.classList.add("changed-mark");
          now.node.addEventListener("mouseenter", () => {
            // Under the page's sentence, above the record.
            const said = tip.querySelector("b");
            if (said) said.after(line(c));
            else tip.append(line(c));
            const r = tip.getBoundingClientRect();
            if (r.bottom > window.innerHeight - 4) tip.style.top = Math.max(4, window.innerHeight - r.height - 8) + "px";
          });
        });
        drawOutlines();
        if (right + 24 > (+tl.getAttribute("width") || 0)) tl.setAttribute("width", Math.ceil(right + 24));
        markFocus();
      }
      function markFocus() {
        items.forEach((item, k) => item.classList.toggle("focused", k === focused));
        for (const o of tl.querySelectorAll("#ghost-changes .change-outline"))
          o.classList.toggle("focused", focused !== null && o.dataset.change.split(" ").includes(String(focused)));
      }
      // Scrubs to a change and points at its mark, bringing it into the timeline's view.
      focus = (k) => {
        // A change in a folded group is shown unfolded, and one of a kind the chips hide is shown
        // (the page draws again, and this with it).
        const group = groupOfChange(k);
        if (group !== null && !B.open().includes(group)) B.unfold(group);
        const kind = kindOfChange(k);
        if (kind !== null && B.hidden().includes(kind)) B.show(kind);
        focused = k;
        B.setTime(timeOf(changes[k]));
        markFocus();
        // Its line in view in the panel's list, the page itself left where it is.
        const item = items[k], top = item.offsetTop - list.offsetTop;
        if (top < list.scrollTop || top + item.offsetHeight > list.scrollTop + list.clientHeight)
          list.scrollTop = Math.max(0, top - list.clientHeight / 3);
        const o = tl.querySelector('#ghost-changes .change-outline[data-change~="' + k + '"]');
        if (!o || !wrap || !scroller) return;
        const x = +o.getAttribute("x"), w = +o.getAttribute("width"), y = +o.getAttribute("y");
        if (x < wrap.scrollLeft || x + w > wrap.scrollLeft + wrap.clientWidth) wrap.scrollLeft = Math.max(0, x - wrap.clientWidth * 0.3);
        if (y < scroller.scrollTop + 50 || y > scroller.scrollTop + scroller.clientHeight - 30)
          scroller.scrollTop = Math.max(0, y - scroller.clientHeight * 0.4);
      };
      // The group a change's record is drawn in: its mark's in this run, or its ghost's.
      const ghostOf = new Map(G.marks.map((g) => [g.record, g]));
      const groupOfChange = (k) => {
        const c = changes[k];
        if (c.recordAfter !== null && c.recordAfter !== undefined) {
          const m = markOf.get(c.recordAfter);
          return m ? B.groupOf(B.data.lanes[m.lane].id) : null;
        }
        const g = ghostOf.get(c.recordBefore);
        if (!g) return null;
        return g.gone !== undefined ? g.lane : B.groupOf(g.lane);  // (unfolding what is no group does nothing)
      };
      // The kind the chips know a change's record by: its mark's in this run, or its ghost's.
      const kindOfChange = (k) => {
        const c = changes[k];
        if (c.recordAfter !== null && c.recordAfter !== undefined) {
          const m = markOf.get(c.recordAfter);
          return m ? B.kindOf(m.cls, B.data.lanes[m.lane].kind) : null;
        }
        const g = ghostOf.get(c.recordBefore);
        if (!g) return null;
        const lane = B.data.lanes.find((l) => l.id === g.lane);
        return B.kindOf(g.cls, g.gone !== undefined ? g.goneKind : lane ? lane.kind : undefined);
      };
      draw();
      // The page draws its timeline anew on a zoom, a fold or a filter, and says so.
      tl.addEventListener("battlefx-timeline", draw);
    };
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", timeline);
    else timeline();
  })();
})();
</script>
)page";

// The page's own data block, which its script follows.
constexpr std::string_view kPageData = "<script type=\"application/json\" id=\"battlefx-data\">";

// Returns a copy of the page with `what` put just before its closing body tag, the text around it
// unchanged. With the page "<body>x</body></html>" and "S" to insert, the tag is found at offset 7
// and the result is "<body>xS</body></html>". `what` goes in as raw HTML without any escaping, so
// the caller has to hand over finished markup.
std::string insertBeforeBodyEnd(std::string_view page, std::string_view what) {
    std::string out(page);
    // The last match is taken, not the first: the same characters can stand earlier in the page,
    // inside a script's string or a block of JSON, and markup put there would land in the middle
    // of that text. The search is for these exact lower-case characters, so a tag written in
    // another way counts as not found.
    const std::size_t at = out.rfind("</body>");
    // A page without the tag gets the text at its very end, where a browser still parses it as
    // part of the body. The test has to come first, since std::string::insert throws
    // std::out_of_range for npos, while size() is a valid position that means append. An empty
    // page therefore simply becomes `what`.
    out.insert(at == std::string::npos ? out.size() : at, what);
    return out;
}

// `text` as a JSON string.
std::string jsonString(std::string_view text) {
    // Indexed by a value from 0 to 15, one hexadecimal digit for each half of a byte.
    static constexpr char kHex[] = "0123456789abcdef";
    // The opening quote is written here and the closing one on return, so the result is a complete
    // JSON value that can be joined into an object as it is.
    std::string out = "\"";
    for (const char ch : text) {
        // Plain char may be signed, and then the bytes of a non-ASCII UTF-8 character are
        // negative: 0xC3 would be -61, would pass the test for control characters below and would
        // give a negative index into kHex. As unsigned char it is 195 and is copied as ordinary
        // text.
        const auto b = static_cast<unsigned char>(ch);
        // These two are the printable characters JSON does not allow bare in a string: a quote
        // would end it early and a backslash would start an escape. A Windows path such as C:\new
        // needs this, because its \n would otherwise be read back as a line feed. The three
        // characters a"b come out as "a\"b" with the outer quotes.
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (b < 0x20) {
            // JSON forbids bare control characters in a string, so they take the six-character
            // form. The first two digits are fixed at 00 because the value is below 0x20. The
            // short forms such as \n are not used; JSON.parse gives the same character for either.
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            // Everything else goes through byte by byte, which keeps multi-byte UTF-8 characters
            // whole as long as the input is UTF-8. The character < is among those left as they
            // are: what makes a text fit for a script element is a separate step, taken by the
            // caller over the whole block.
            out += ch;
        }
    }
    // Empty text gives a pair of quotes, which is still a valid JSON value.
    return out + "\"";
}

}  // namespace

// Returns the page with the comparison panel's data and script added. `against` is plain text, the
// name the panel shows for the earlier run, and is quoted here; `changesJson` and `ghostJson` are
// already JSON and are joined in as they stand. `changesJson` must therefore be one complete value
// and may not be empty, while an empty `ghostJson` is allowed and means there are no earlier marks
// to draw. In a page that has both its data block and a closing body tag, this can be applied
// before or after servedPage with the same order of scripts.
std::string pageWithChanges(std::string_view page, std::string_view changesJson, std::string_view against,
                            std::string_view ghostJson) {
    // Wraps the name and the changes in one object, which the script reads as D.against and
    // D.diff.changes. With the name old.json and the changes {"changes": []} the block holds
    // {"against": "old.json", "diff": {"changes": []}}, and the panel's heading reads "No changes
    // from old.json". The script tells a change's mark by recordAfter, or by recordBefore for a
    // removed one, and takes null and a missing key alike. A change of kind "duration" has no time
    // to scrub to, so its line in the panel is not clickable. The view is made a std::string first
    // because operator+ does not join a string and a string_view.
    const std::string changes = "{\"against\": " + jsonString(against) + ", \"diff\": " + std::string(changesJson) + "}";
    const std::string block =
        "<script type=\"application/json\" id=\"battlefx-changes\">" + stage::scriptSafeJson(changes) + "</script>\n" +
        "<script type=\"application/json\" id=\"battlefx-ghost\">" +
        stage::scriptSafeJson(ghostJson.empty() ? std::string_view("{\"marks\": []}") : ghostJson) + "</script>\n" +
        std::string(kChangesScript);
    // Before the page's own data and script, so that the panel's script runs first (see above).
    std::string out(page);
    // The first match is the right one here, as the block has to come before the page's data.
    // kPageData must equal the page's opening tag character for character, with the same order of
    // attributes and the same spacing. If the tag is written differently nothing fails loudly: the
    // search returns npos and the block goes to the fallback place below. After the insert the
    // page's data tag follows directly on the line after the panel's script.
    std::size_t at = out.find(kPageData);
    // Without the data block the end of the body is the next best place. The panel is still put at
    // the top of the page, because the script prepends it to the main element, or to the body when
    // there is none; but it then runs after whatever scripts stand earlier. Drawing on the
    // timeline is not affected by this, since it waits for DOMContentLoaded while the document is
    // loading and gives up quietly when window.battlefx is not there.
    if (at == std::string::npos) at = out.rfind("</body>");
    // `at` may still be npos after both searches, and insert would throw on it, so a page with
    // neither tag gets the block appended.
    out.insert(at == std::string::npos ? out.size() : at, block);
    return out;
}

// Returns the page with the watch script at the end of its body and `run` as the number of the run
// it shows. The script uses that number twice: in the address of its event stream, and to decide
// whether a "run" event means something newer. For run 12 it opens /events?run=12; a "run" event
// whose data is 12 does nothing, and one with 13 reloads the page. The data of that event must
// therefore be the bare decimal number. JavaScript holds it as a double, which tells whole numbers
// apart up to 2^53.
std::string servedPage(std::string_view page, std::uint64_t run) {
    // kScript is a constant shared by every call, so the number is written into a copy.
    std::string script(kScript);
    // This has to be the same text as in kScript, where it stands once, in the line that sets the
    // constant `run`. The rest of the script refers to that constant, so one replacement is
    // enough; a second marker in the script would be left as it is.
    const std::string_view mark = "@@RUN@@";
    // The result of find is used without a test because the marker is part of the constant script;
    // if it were removed from there, replace would throw std::out_of_range on npos. std::to_string
    // gives digits only, so the number needs no quoting or escaping as JavaScript: 12 turns the
    // line into "const run = 12;".
    script.replace(script.find(mark), mark.size(), std::to_string(run));
    // The end of the body matters to the script. By then the elements above it are parsed, so
    // there is a page to scroll when the kept position is put back, and the page's earlier inline
    // scripts have run, so window.battlefx.setTime can be there to take the kept time; where it is
    // missing only the scroll is restored. The kept entry is removed as it is read, so a later
    // reload by hand does not jump to an old position.
    return insertBeforeBodyEnd(page, script);
}

// Formats one message of a server-sent event stream (text/event-stream): the event's name, its
// data and the blank line that sends it off. The name "error" with the data "a", a line feed and
// "b" gives the lines "event: error", "data: a", "data: b" and an empty one, and the browser hands
// the script both lines as one string again. An "error" event also arises in the browser itself
// when the connection breaks; the page's script tells the two apart because only one from the
// server carries a string as its data.
std::string serverSentEvent(std::string_view name, std::string_view data) {
    // Lower-case digits, as in jsonString, so a carriage return shows as \x0d.
    static constexpr char kHex[] = "0123456789abcdef";
    // The name is written as it is, without the escaping the data gets below, so it must be a
    // single line. It also has to be one the page's script listens for, "run" or "error", since an
    // EventSource passes a named event only to the listeners of that name.
    std::string out = "event: ";
    out += name;
    // The data line is begun before the loop, so empty data still gives one empty "data:" line.
    // That line is needed: a browser drops an event that has no data line at all, whereas with it
    // the listener is called with an empty string. The space after the colon is part of the
    // format, and the browser takes off exactly one, so data that starts with spaces of its own
    // keeps them.
    out += "\ndata: ";
    // Each line of the data on a "data:" line of its own (the browser joins them with line feeds);
    // other control characters, a carriage return among them, would end a line too: they are
    // written as \x0d, as the command writes them on the terminal.
    for (const char ch : data) {
        // Unsigned for the same reason as in jsonString: bytes of 0x80 and above must not look
        // like small negative values and be taken for control characters.
        const auto b = static_cast<unsigned char>(ch);
        // This test has to come before the one for control characters, because a line feed is 0x0a
        // and would otherwise be written out as \x0a, turning a message of several lines into one
        // long line.
        if (ch == '\n') {
            // Ends the current line and opens the next, so the field name is repeated for each
            // line of the text. Data ending in a line feed gets a last empty "data:" line, and the
            // browser gives the script the text with that line feed still at its end.
            out += "\ndata: ";
        } else if (b < 0x20 || b == 0x7f) {
            // A literal backslash and x, followed by two digits, so the character is shown in the
            // message and not acted on. This form is for a person to read: a backslash already in
            // the data is not doubled, so it cannot be turned back without doubt.
            out += "\\x";
            // The escape character 0x1b, which starts a terminal's colour codes, gives 1 and 11,
            // so \x1b; DEL, 0x7f, gives 7 and 15, so \x7f. A tab is below 0x20 too and is shown as
            // \x09.
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            // Printable characters and the bytes of UTF-8 text go through unchanged; a browser
            // decodes an event stream as UTF-8. HTML characters need no escaping here, since the
            // page's script sets the message as textContent, which shows markup as plain text.
            out += ch;
        }
    }
    // The first line feed ends the last data line and the second makes the blank line on which the
    // browser dispatches the event. Without the blank line the event would stay pending, and
    // fields of the next message would be added to it. Since each message ends this way, messages
    // can be written to the stream one after another with nothing between them.
    out += "\n\n";
    return out;
}

}  // namespace battlefx::tool
