"use strict";
(function () {
  const D = JSON.parse(document.getElementById("battlefx-data").textContent);
  const F = D.frames;
  const NS = "http://www.w3.org/2000/svg";
  const $ = (id) => document.getElementById(id);
  function el(tag, attrs, parent) {
    const e = document.createElementNS(NS, tag);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (parent) parent.appendChild(e);
    return e;
  }
  function text(parent, x, y, s, attrs) {
    const t = el("text", Object.assign({ x: x, y: y }, attrs || {}), parent);
    t.textContent = s;
    return t;
  }
  const fmt = (v) => (v === null || v === undefined) ? "" : String(Math.round(v * 1000) / 1000);
  const hex = (rgb) => "#" + (rgb >>> 0).toString(16).padStart(6, "0");
  const frameAt = (t) => Math.max(0, Math.min(F.count - 1, Math.round((t - F.t0) * F.fps)));
  const timeOf = (f) => F.t0 + f / F.fps;
  const endT = D.start + D.duration;
  // The frames hold each field as change points [frame, value, ...]: a value holds until the next.
  function valueAt(c, f) {
    let lo = 0, hi = (c.length >> 1) - 1;
    if (hi < 0 || f < c[0]) return null;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (c[2 * mid] <= f) lo = mid; else hi = mid - 1;
    }
    return c[2 * lo + 1];
  }
  const FIELDS = ["x", "y", "z", "sx", "sy", "rot", "op", "tint", "facing", "anim", "animT", "animLen", "hp"];
  // An actor's state at frame f, or null when it is not on the stage then.
  function stateOf(a, f) {
    if (f < a.first || f > a.last) return null;
    const s = {};
    for (const k of FIELDS) s[k] = valueAt(a[k], f);
    return s.x === null ? null : s;
  }

  $("name").textContent = D.name;
  // What made the page, as the command tells it: the scene or script, the random source, the
  // start and the records.
  const src = D.source;
  if (src) {
    const file = $("source");
    file.textContent = src.file ? src.input + " " + src.file : (src.input === "script" ? "the demo battle" : "the demo scene");
    file.title = src.file ? src.input + " file " + src.file : "built in";
    file.dataset.file = src.file;
    $("random").textContent = src.random;
  }
  $("facts").textContent = "starts at " + fmt(D.start) + " · returns " + fmt(D.duration) + " s (ends at " + fmt(endT) +
    ") · shown " + fmt(D.begin) + " to " + fmt(D.end) + " · " + (src ? src.records : D.records.length) + " records";

  // ---- the stage view ------------------------------------------------------------------------
  const W = 720, H = 300;
  const stage = $("stage");
  let minX = Infinity, maxX = -Infinity, minH = Infinity, maxH = -Infinity;
  for (const a of F.actors) {
    for (const c of [a.x, a.y, a.z]) {
      for (let i = 0; i < c.length; i += 2) {
        const s = stateOf(a, c[i]);
        if (s === null) continue;
        const h = s.y + s.z;
        minX = Math.min(minX, s.x); maxX = Math.max(maxX, s.x);
        minH = Math.min(minH, h); maxH = Math.max(maxH, h + (a.kind === "unit" ? 110 : 10));
      }
    }
  }
  if (!isFinite(minX)) { minX = 0; maxX = 1; minH = 0; maxH = 1; }
  const pad = 60;
  const scale = Math.min((W - 2 * pad) / Math.max(maxX - minX, 1), (H - 70) / Math.max(maxH - minH, 1), 1.5);
  const offX = (W - (maxX - minX) * scale) / 2;
  const sxOf = (x) => offX + (x - minX) * scale;
  const syOf = (h) => H - 30 - (h - minH) * scale;
  const size = Math.max(0.55, Math.min(scale, 1.3));

  el("rect", { x: 0, y: 0, width: W, height: H, fill: "#e9eef5" }, stage);
  el("rect", { x: 0, y: H * 0.55, width: W, height: H * 0.45, fill: "#dfe6d8" }, stage);
  const maskLayer = el("g", { id: "masks" }, stage);
  const world = el("g", { id: "world" }, stage);

  const tinted = (base, tint) => {
    const b = parseInt(base.slice(1), 16);
    const c = (s) => Math.round(((b >> s) & 255) * (((tint >> s) & 255) / 255));
    return "rgb(" + c(16) + "," + c(8) + "," + c(0) + ")";
  };

  // Labels on the stage keep a light halo, so that they read over a mask's dimming too.
  const halo = { stroke: "#fff", "stroke-width": 3, "stroke-opacity": 0.9, "stroke-linejoin": "round", "paint-order": "stroke" };
  // Where the units' HP labels and bars are on the stage, as they are drawn: a number that would
  // cover one is drawn just above it instead (its data keep where playback puts it).
  const hpBoxes = [];
  const hpFont = "600 11px system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif";
  const numberFont = "800 20px system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif";
  const stageMeasure = document.createElement("canvas").getContext("2d");
  const widthIn = (font, s) => { stageMeasure.font = font; return stageMeasure.measureText(s).width; };
  function lifted(a, s, px, py) {
    const hw = Math.abs(s.sx * size) * widthIn(numberFont, String(a.text)) / 2 + ("ht" in a ? 40 : 0);
    const hh = Math.abs(s.sy * size) * 10;
    let cy = py;
    // Boxes from the lowest up, so that a number pushed above one label is checked against the next.
    for (const b of hpBoxes.slice().sort((p, q) => q.y1 - p.y1))
      if (px + hw > b.x0 && px - hw < b.x1 && cy + hh > b.y0 && cy - hh < b.y1) cy = b.y0 - hh - 1;
    return cy;
  }
  const hpTextOf = (a, s) => a.id + "  HP " + fmt(s.hp || 0);
  // How far each unit's HP label goes up, a line at a time, to keep clear of the labels of the
  // units beside it (placed from the left).
  const hpUp = new Map();
  function placeHpLabels(shown) {
    hpUp.clear();
    const placed = [];
    const units = shown.filter(([a]) => a.kind === "unit").map(([a, s]) => {
      const x = sxOf(s.x), y = syOf(s.y + s.z) - 113 * size, w = widthIn(hpFont, hpTextOf(a, s)) / 2 + 3;
      return { a: a, x0: x - w, x1: x + w, y0: y - 11, y1: y + 3 };
    }).sort((p, q) => p.x0 - q.x0);
    for (const u of units) {
      let up = 0;
      while (placed.some((b) => u.x0 < b.x1 && b.x0 < u.x1 && u.y0 - up < b.y1 && b.y0 < u.y1 - up)) up += 14;
      placed.push({ x0: u.x0, x1: u.x1, y0: u.y0 - up, y1: u.y1 - up });
      if (up) hpUp.set(u.a, up);
    }
  }
  function drawActor(a, s) {
    const x = s.x, y = s.y, z = s.z;
    const px = sxOf(x);
    const at = syOf(y + z), py = a.kind === "text" ? lifted(a, s, px, at) : at;
    const g = el("g", {
      class: "actor " + a.kind, "data-actor": a.id, "data-x": x, "data-y": y, "data-z": z,
      "data-facing": s.facing, "data-opacity": s.op, "data-tint": hex(s.tint),
      transform: "translate(" + px.toFixed(2) + " " + py.toFixed(2) + ")", opacity: s.op
    }, world);
    if (s.hp !== null) g.setAttribute("data-hp", s.hp);
    if (s.anim !== null) g.setAttribute("data-anim", s.anim);
    if (py !== at) g.setAttribute("data-lifted", (at - py).toFixed(2));
    const body = el("g", { transform: "scale(" + (s.facing * s.sx * size) + " " + (s.sy * size) + ") rotate(" + (-s.rot) + ")" }, g);
    if (a.kind === "unit") {
      const fill = tinted("#8fa3b8", s.tint);
      el("ellipse", { cx: 0, cy: 2, rx: 26, ry: 6, fill: "rgba(0,0,0,.18)" }, body);
      el("path", { d: "M-16 0 L-18 -52 Q0 -62 18 -52 L16 0 Z", fill: fill, stroke: "#3e4c59", "stroke-width": 1.5 }, body);
      el("circle", { cx: 0, cy: -72, r: 14, fill: fill, stroke: "#3e4c59", "stroke-width": 1.5 }, body);
      el("circle", { cx: 7, cy: -74, r: 2.6, fill: "#1f2933" }, body);
      el("path", { d: "M18 -40 L30 -34 L18 -28 Z", fill: "#3e4c59" }, body);  // faces this way
      const hp0 = a.hp0 || 1, hp = s.hp || 0;
      el("rect", { x: -28, y: -108 * size, width: 56, height: 6, fill: "#fff", stroke: "#3e4c59", "stroke-width": 1 }, g);
      el("rect", { x: -28, y: -108 * size, width: Math.max(0, Math.min(1, hp / hp0)) * 56, height: 6, fill: hp / hp0 > 0.3 ? "#3f9c35" : "#d64545" }, g);
      const hpText = hpTextOf(a, s), hpW = Math.max(widthIn(hpFont, hpText) / 2, 28) + 2, up = hpUp.get(a) || 0;
      hpBoxes.push({ x0: px - hpW, x1: px + hpW, y0: py - 113 * size - 12 - up, y1: py - 108 * size + 7 });
      const label = text(g, 0, -113 * size - up, hpText, Object.assign({ "text-anchor": "middle", "font-size": 11, "font-weight": 600, fill: "#1f2933", class: "hp-label" }, halo));
      if (up) label.setAttribute("data-raised", up);
      if (s.anim !== null)
        text(g, 0, 16, s.anim + " " + fmt(s.animT) + "/" + fmt(s.animLen) + " s", Object.assign({ "text-anchor": "middle", "font-size": 10, fill: "#3e4c59" }, halo));
    } else if (a.kind === "spine") {
      const fill = tinted("#ffd36b", s.tint);
      el("circle", { cx: 0, cy: 0, r: 16, fill: fill, "fill-opacity": 0.55, stroke: "#b7791f", "stroke-dasharray": "3 2" }, body);
      el("circle", { cx: 0, cy: 0, r: 6, fill: fill, stroke: "#b7791f" }, body);
      text(g, 0, 28, a.file + (s.anim !== null ? " · " + s.anim : ""), Object.assign({ "text-anchor": "middle", "font-size": 9.5, fill: "#7c5a12" }, halo));
    } else if (a.kind === "particle") {
      const fill = tinted("#ff9f43", s.tint);
      el("path", { d: "M0 -13 L3 -4 L13 -4 L5 2 L8 12 L0 6 L-8 12 L-5 2 L-13 -4 L-3 -4 Z", fill: fill, stroke: "#c05621" }, body);
      text(g, 0, 24, a.file, Object.assign({ "text-anchor": "middle", "font-size": 9.5, fill: "#9c4221" }, halo));
    } else {
      const colour = tinted(a.colour, s.tint);
      const t = text(body, 0, 0, a.text, { "text-anchor": "middle", "dominant-baseline": "central", "font-size": 20, "font-weight": 800,
        fill: colour, stroke: "#1f2933", "stroke-width": 1.2, "paint-order": "stroke" });
      t.setAttribute("class", "number");
      // A number on a target the blow missed says so beside it.
      if ("ht" in a) {
        const half = Math.abs(s.sx * size) * 6.5 * String(a.text).length;
        text(g, half + 6, 0, "miss", Object.assign({ "dominant-baseline": "central", "font-size": 13, "font-weight": 800, fill: "#b42318", class: "miss" }, halo));
      }
    }
  }

  const stateBody = $("state").querySelector("tbody");
  function drawState(f) {
    stateBody.textContent = "";
    for (const a of F.actors) {
      const s = stateOf(a, f);
      if (s === null) continue;
      const tr = document.createElement("tr");
      tr.dataset.actor = a.id;
      const cells = [a.kind === "text" ? a.id + " “" + a.text + "”" : a.id, fmt(s.x), fmt(s.y), fmt(s.z), fmt(s.op),
        fmt(s.sx) + "×" + fmt(s.sy), null, s.facing > 0 ? "→" : "←",
        s.anim !== null ? s.anim + " " + fmt(s.animT) + "/" + fmt(s.animLen) : "", s.hp !== null ? fmt(s.hp) : ""];
      cells.forEach((c, k) => {
        const td = document.createElement("td");
        if (k === 6) {
          const swatch = document.createElement("span");
          swatch.className = "swatch";
          swatch.style.background = hex(s.tint);
          td.appendChild(swatch);
          td.append(" " + (s.tint === 0xffffff ? "none" : hex(s.tint)));
        } else td.textContent = c;
        if (k === 8) td.className = "anim";
        tr.appendChild(td);
      });
      stateBody.appendChild(tr);
    }
  }

  function drawStage(f) {
    maskLayer.textContent = "";
    for (const m of valueAt(F.maskOn, f)) {
      const mask = F.masks[m];
      el("rect", { x: 0, y: 0, width: W, height: H, fill: mask.rgb, "fill-opacity": mask.opacity, class: "mask", "data-mask": m }, maskLayer);
    }
    world.textContent = "";
    world.setAttribute("transform", "translate(" + (valueAt(F.shakeX, f) * scale).toFixed(2) + " " + (-valueAt(F.shakeY, f) * scale).toFixed(2) + ")");
    const shown = [];
    F.actors.forEach((a, k) => {
      const s = stateOf(a, f);
      if (s !== null) shown.push([a, s, k]);
    });
    // A smaller z is drawn in front: draw from the largest z down. The numbers come last, over
    // every unit and its HP.
    const top = (a) => (a.kind === "text" ? 1 : 0);
    shown.sort((p, q) => (top(p[0]) - top(q[0])) || (q[1].z - p[1].z) || (p[2] - q[2]));
    hpBoxes.length = 0;
    placeHpLabels(shown);
    for (const [a, s] of shown) drawActor(a, s);
  }

  // ---- the timeline ----------------------------------------------------------------------------
  const box = $("timeline-box"), wrap = $("timeline-wrap"), tl = $("timeline"), labels = $("labels");
  const span = Math.max(D.end - D.begin, 0.5);
  // The label column is narrow where the page stacks.
  const labelW = window.innerWidth < 700 ? 120 : 270;
  labels.style.flexBasis = labelW + "px";
  // Pixels per second: at first a scale where marks of a tenth of a second stand apart; "fit"
  // shows the whole run in the width there is.
  const basePxs = Math.max(160, (Math.max(wrap.clientWidth, 600) - 150) / span);
  const fitPxs = () => Math.max((wrap.clientWidth - 40) / span, 1e-3);
  let pxs = basePxs;
  const X = (t) => 14 + (t - D.begin) * pxs;
  const timeAtX = (x) => D.begin + (x - 14) / pxs;
  const measure = document.createElement("canvas").getContext("2d");
  measure.font = "11px system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif";
  const tw = (s) => measure.measureText(s).width;
  const colours = { move: "#4f81bd", anim: "#8cbf4f", look: "#8064a2", fade: "#a58bc4", bind: "#f4a460", life: "#cfd8e3",
    quake: "#b5651d", sound: "#f79646", event: "#cc3b3b", display: "#2ea8c4", remove: "#8b1e1e", flip: "#8064a2",
    call: "#66717d", other: "#66717d" };
  const legend = [["move", "move"], ["anim", "animation"], ["look", "scale, rotate"], ["fade", "fade"], ["tint", "tint (its colour)"],
    ["mask", "mask (its colour)"], ["quake", "quake"], ["life", "effect or text on stage"], ["bind", "attached particles"],
    ["sound", "sound"], ["event", "event"], ["display", "display call"], ["remove", "removal"], ["call", "counter reset"]];
  for (const [cls, name] of legend) {
    const s = document.createElement("span");
    s.style.setProperty("--c", colours[cls] || (cls === "tint" ? "linear-gradient(90deg,#60ff55,#ff6630)" : "#555"));
    if (cls === "mask") s.style.setProperty("--c", "#000000aa");
    s.textContent = name;
    $("legend").appendChild(s);
  }

  const tip = $("tip");
  function showTip(ev, m) {
    const r = D.records[m.record];
    const b = document.createElement("b");
    b.textContent = m.say + (r && typeof r.t === "number" && Math.abs(r.t - m.t) > 1e-9 ? " (scheduled at " + fmt(r.t) + ")" : "");
    tip.textContent = "";
    tip.appendChild(b);
    // The record itself, below the sentence and quieter.
    const raw = document.createElement("div");
    raw.className = "raw";
    raw.textContent = "record " + m.record + "\n" + JSON.stringify(r, null, 2);
    tip.appendChild(raw);
    tip.hidden = false;
    moveTip(ev);
  }
  function moveTip(ev) {
    const w = tip.offsetWidth, h = tip.offsetHeight;
    tip.style.left = Math.min(ev.clientX + 14, window.innerWidth - w - 8) + "px";
    tip.style.top = (ev.clientY + 16 + h > window.innerHeight ? ev.clientY - h - 10 : ev.clientY + 16) + "px";
  }
  function hook(node, m) {
    node.addEventListener("mouseenter", (ev) => showTip(ev, m));
    node.addEventListener("mousemove", moveTip);
    node.addEventListener("mouseleave", () => { tip.hidden = true; });
    node.addEventListener("click", () => setFrame(frameAt(m.t)));
  }
  // A battle's page names its actions in a band under the ruler's times.
  const actions = D.actions || [];
  const bandTop = 42, bandH = actions.length ? 18 : 0;
  const rowH = 20, rulerH = bandTop + bandH;
  let totalH = 0, playhead = null, rulerLayer = null, laneHead = null, rangeBand = null, rangeMarks = null;
  // ---- lanes, their groups and the kinds shown ------------------------------------------------
  // Effects and texts are grouped under the actor that owns them (a unit, or the stage), after
  // its lane; a group is folded into one summary lane until its label is clicked. Which groups
  // are unfolded and which kinds of mark are hidden go into the address.
  const isFx = (l) => l.kind === "particle" || l.kind === "spine" || l.kind === "text";
  const KINDS = [["anim", "animations"], ["move", "moves"], ["look", "scale, fade, tint"], ["effect", "effects"],
    ["number", "numbers"], ["sound", "sounds"], ["event", "events"], ["display", "displays"], ["stage", "mask, quake"]];
  // A mark's kind: sounds, events and display calls wherever they are; the rest of an effect's or
  // a text's lane is the effect or the number; a unit's or the stage's by what it does.
  // (By its class and its lane's kind, so that what draws another run's marks asks the same.)
  function kindFor(cls, laneKind) {
    if (cls === "sound" || cls === "event") return cls;
    if (cls === "display" || cls === "call") return "display";
    if (laneKind === "text") return "number";
    if (isFx({ kind: laneKind })) return "effect";
    if (cls === "anim" || cls === "move") return cls;
    if (cls === "mask" || cls === "quake") return "stage";
    return "look";
  }
  const markKind = D.marks.map((m) => kindFor(m.cls, D.lanes[m.lane].kind));
  const hidden = new Set(), open = new Set();
  const groupsOf = new Map();  // owner → its effects' and texts' lanes, in creation order
  D.lanes.forEach((l, i) => {
    if (!isFx(l)) return;
    const owner = l.owner !== undefined ? l.owner : "scene";
    if (!groupsOf.has(owner)) groupsOf.set(owner, []);
    groupsOf.get(owner).push(i);
  });
  const order = [];  // {lane} or {group, lanes}
  D.lanes.forEach((l, i) => {
    if (isFx(l)) return;
    order.push({ lane: i });
    if (groupsOf.has(l.id) && !order.some((o) => o.group === l.id)) order.push({ group: l.id, lanes: groupsOf.get(l.id) });
  });
  for (const [owner, lanes] of groupsOf) if (!order.some((o) => o.group === owner)) order.push({ group: owner, lanes: lanes });
  const groupNames = order.filter((o) => o.group !== undefined).map((o) => o.group);
  function groupSummary(lanes) {
    const texts = lanes.filter((l) => D.lanes[l].kind === "text").length, effects = lanes.length - texts;
    const parts = [];
    if (effects) parts.push(effects + (effects === 1 ? " effect" : " effects"));
    if (texts) parts.push(texts + (texts === 1 ? " number" : " numbers"));
    return parts.join(", ");
  }
  const stripH = 7, groupHeadH = 24;
  function relayout() {
    const left = wrap.scrollLeft;
    drawTimeline();
    drawRange();
    wrap.scrollLeft = left;
    setFrame(frame, true);
  }
  // The group's label keeps the focus, unless the fold was asked for from elsewhere.
  function toggleGroup(owner, keepFocus) {
    if (open.has(owner)) open.delete(owner); else open.add(owner);
    relayout();
    drawFoldAll();
    noteView();
    if (keepFocus) return;
    for (const g of labels.querySelectorAll(".group-label")) if (g.dataset.group === owner) g.focus();
  }
  const foldAll = $("fold-all");
  function drawFoldAll() {
    foldAll.hidden = !groupNames.length;
    const all = groupNames.length > 0 && groupNames.every((g) => open.has(g));
    foldAll.textContent = all ? "fold all" : "unfold all";
    foldAll.setAttribute("aria-pressed", String(all));
  }
  foldAll.addEventListener("click", () => {
    const all = groupNames.every((g) => open.has(g));
    open.clear();
    if (!all) for (const g of groupNames) open.add(g);
    relayout(); drawFoldAll(); noteView();
  });
  // The kind filter: a chip per kind the run shows; a pressed chip shows its kind.
  const chips = $("filters");
  function drawChips() {
    chips.textContent = "";
    for (const [kind, name] of KINDS) {
      const n = markKind.filter((k) => k === kind).length;
      if (!n) continue;
      const b = document.createElement("button");
      b.type = "button";
      b.className = "chip";
      b.dataset.kind = kind;
      b.setAttribute("aria-pressed", String(!hidden.has(kind)));
      b.textContent = name + " " + n;
      b.title = (hidden.has(kind) ? "show " : "hide ") + name;
      b.addEventListener("click", () => {
        if (hidden.has(kind)) hidden.delete(kind); else hidden.add(kind);
        drawChips();
        relayout();
        noteView();
        for (const c of chips.children) if (c.dataset.kind === kind) c.focus();
      });
      chips.appendChild(b);
    }
  }
  function drawTimeline() {
  tl.textContent = ""; labels.textContent = "";
  // The text colour that reads best on a fill: white or the ink, whichever has more contrast
  // (at least 4.5:1 on every pill colour of the page).
  const luminance = (c) => {
    const n = parseInt(c.slice(1, 7), 16);
    const lin = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(n >> 16 & 255) + 0.7152 * lin(n >> 8 & 255) + 0.0722 * lin(n & 255);
  };
  const contrast = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  const inkOn = (fill) => (contrast(fill, "#ffffff") >= contrast(fill, "#1f2933") ? "#ffffff" : "#1f2933");
  const plural = { move: "moves", look: "scale and rotation steps", fade: "fades", tint: "tints", anim: "animations",
    bind: "attachments", life: "effects", mask: "masks", quake: "quakes" };
  const byLane = D.lanes.map(() => []);
  D.marks.forEach((m, k) => { if (!hidden.has(markKind[k])) byLane[m.lane].push(Object.assign({ k: k, kind: markKind[k] }, m)); });
  const missW = tw("miss") + 10;
  // A lane's marks in rows: markers of one moment side by side, bars alone or, when short and
  // of one kind, in a run under one label. Returns the lane's height and its items, placed
  // from the lane's top.
  function layoutLane(list) {
    const ms = list.slice().sort((a, b) => a.t - b.t || a.k - b.k);
    const groups = [];
    for (const m of ms) {
      if (m.len > 0) { groups.push({ bar: m, x0: X(m.t) }); continue; }
      const last = groups.length ? groups[groups.length - 1] : null;
      if (last && last.points && Math.abs(last.t - m.t) < 1e-9) last.points.push(m);
      else groups.push({ points: [m], t: m.t, x0: X(m.t) - 3 });
    }
    for (const g of groups) {
      if (g.bar) {
        g.w = Math.max(g.bar.len * pxs, 3);
        g.labelW = tw(g.bar.label) + 8 + ("ht" in g.bar ? missW + 4 : 0);
        g.x1 = g.x0 + (g.labelW <= g.w ? g.w : g.w + 4 + g.labelW);
      } else {
        g.widths = g.points.map((p) => tw(p.label) + 12 + ("ht" in p ? missW + 2 : 0));
        g.x1 = g.x0 + g.widths.reduce((s, w) => s + w + 2, 0);
      }
    }
    // A run of short bars of one kind whose labels would run into what follows (the shake of
    // a number) shares one row and one label; each bar's hover still tells all. Within the run
    // shorter bars are drawn over longer ones, so that every bar can be hovered.
    const labelledEnd = (g) => g.x0 + g.w + (g.labelW <= g.w ? 0 : 4 + g.labelW);
    const used = new Set();
    const packed = [];
    groups.forEach((g, k) => {
      if (used.has(k)) return;
      if (!g.bar) { packed.push(g); return; }
      const run = [g];
      for (let cur = k, n = k + 1; n < groups.length; n++) {
        const h = groups[n];
        if (!h.bar || h.bar.cls !== g.bar.cls || used.has(n)) continue;
        if (h.x0 >= labelledEnd(groups[cur]) || groups[cur].labelW <= groups[cur].w) break;
        run.push(h);
        used.add(n);
        cur = n;
      }
      if (run.length === 1) { packed.push(g); return; }
      const end = Math.max(...run.map((r) => r.x0 + r.w));
      const label = run.length + " " + (plural[g.bar.cls] || "bars");
      packed.push({ run: run, label: label, x0: g.x0, end: end, x1: end + 4 + tw(label) + 8 });
    });
    const rows = [];
    let reach = 0;
    for (const g of packed) {
      let r = rows.findIndex((right) => right + 3 <= g.x0);
      if (r < 0) { r = rows.length; rows.push(0); }
      rows[r] = g.x1;
      reach = Math.max(reach, g.x1);
      g.row = r;
    }
    return { height: Math.max(rows.length, 1) * rowH + 8, items: packed.map((g) => ({ dy: 4 + g.row * rowH, g: g })), reach: reach };
  }
  // A folded group's marks, compactly: a thin strip per kind, each mark at its time and length.
  function layoutSummary(list) {
    const kinds = KINDS.map((k) => k[0]).filter((k) => list.some((m) => m.kind === k));
    const ms = list.slice().sort((a, b) => (b.len - a.len) || a.t - b.t || a.k - b.k);  // points last, over the bars
    let reach = 0;
    const items = ms.map((m) => {
      const w = m.len > 0 ? Math.max(m.len * pxs, 2) : 3;
      const x0 = m.len > 0 ? X(m.t) : X(m.t) - 1.5;
      reach = Math.max(reach, x0 + w);
      return { dy: 5 + kinds.indexOf(m.kind) * stripH, g: { compact: m, x0: x0, w: w } };
    });
    return { height: Math.max(kinds.length * stripH + 8, rowH + 4), items: items, reach: reach };
  }
  let y = rulerH;
  const rows = [];
  let right = X(D.begin + span);
  const addRow = (row, laid) => {
    row.top = y;
    row.height = laid ? laid.height : groupHeadH;
    row.items = laid ? laid.items : [];
    if (laid) right = Math.max(right, laid.reach);
    rows.push(row);
    y += row.height;
  };
  for (const o of order) {
    if (o.lane !== undefined) { addRow({ lane: o.lane }, layoutLane(byLane[o.lane])); continue; }
    if (open.has(o.group)) {
      addRow({ head: o }, null);
      for (const l of o.lanes) addRow({ lane: l, member: true }, layoutLane(byLane[l]));
    } else {
      addRow({ summary: o }, layoutSummary([].concat(...o.lanes.map((l) => byLane[l]))));
    }
  }
  totalH = y + 6;
  const width = right + 24;
  tl.setAttribute("width", width); tl.setAttribute("height", totalH);
  labels.setAttribute("width", labelW); labels.setAttribute("height", totalH);
  labels.style.height = totalH + "px";

  // Ruler: a tick every step, labelled every fifth.
  const steps = [0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 30, 60];
  const step = steps.find((s) => s * pxs >= 12) || 60;
  // The grid lies under the lanes; the ruler, drawn over them, stays at the top of the box as
  // the lanes scroll under it.
  const grid = el("g", { id: "grid" }, tl);
  rangeBand = el("rect", { x: 0, y: 0, width: 0, height: totalH, fill: "#0b6bcb", "fill-opacity": 0.07, class: "range-band" }, grid);
  rulerLayer = el("g", { id: "ruler" });
  el("rect", { x: 0, y: 0, width: width, height: rulerH, fill: "#fff", class: "ruler-bg" }, rulerLayer);
  rangeMarks = el("rect", { x: 0, y: 0, width: 0, height: rulerH, fill: "#0b6bcb", "fill-opacity": 0.18, class: "range" }, rulerLayer);
  const firstTick = Math.ceil((D.begin - 1e-9) / step);
  for (let n = firstTick; n * step <= D.begin + span + 1e-9; n++) {
    const t = n * step, x = X(t), major = n % 5 === 0;
    el("line", { x1: x, y1: rulerH, x2: x, y2: totalH, stroke: major ? "#c5ccd4" : "#eceff2" }, grid);
    el("line", { x1: x, y1: major ? 14 : 20, x2: x, y2: rulerH, stroke: major ? "#c5ccd4" : "#eceff2" }, rulerLayer);
    if (major) text(rulerLayer, x + 2, 12, fmt(t) + " s", { "font-size": 10, fill: "#6b7785" });
  }
  const ruler = rulerLayer;
  actions.forEach((a, k) => {
    const x = X(a.t), w = Math.max(a.len * pxs, 2);
    const g = el("g", { class: "action-band", "data-name": a.name, "data-t": a.t, "data-len": a.len }, ruler);
    el("rect", { x: x, y: bandTop + 1, width: w, height: bandH - 3, rx: 2, fill: k % 2 ? "#dbe7f5" : "#c9dbf0", stroke: "#8aa6c8", "stroke-width": 0.6 }, g);
    const full = a.name + "  " + a.who;
    let label = full;
    while (label.length > 1 && tw(label) > w - 6) label = label.slice(0, -2) + "…";
    if (tw(label) <= w - 6) text(g, x + 3, bandTop + bandH / 2, label, { "font-size": 10.5, "dominant-baseline": "middle", fill: "#1f2933" });
    el("title", {}, g).textContent = full + " at " + fmt(a.t) + " for " + fmt(a.len) + " s";
    g.addEventListener("click", () => setTime(a.t));
  });
  // A thin line across every lane at each change of HP.
  for (const m of D.marks) {
    const r = D.records[m.record];
    if (m.cls === "event" && r && (r.type === "DECREASE_HP" || r.type === "ADD_HP"))
      el("line", { x1: X(m.t), y1: rulerH, x2: X(m.t), y2: totalH, stroke: r.type === "ADD_HP" ? "#25b35a" : "#d64545",
        "stroke-opacity": 0.35, "stroke-width": 1, class: "hp-line", "data-t": m.t }, grid);
  }
  const startLabel = "start " + fmt(D.start);
  // The end's label goes a line lower when it would run into the start's.
  const endLow = X(endT) >= X(D.start) && X(endT) - X(D.start) < tw(startLabel) + 10;
  for (const [t, name, colour, lineY] of [[D.start, startLabel, "#3f9c35", 26],
       [endT, "end " + fmt(endT) + " (returns " + fmt(D.duration) + ")", "#d64545", endLow ? 38 : 26]]) {
    el("line", { x1: X(t), y1: 14, x2: X(t), y2: totalH, stroke: colour, "stroke-width": 1.5, "stroke-dasharray": "5 3", class: "ruler-mark" }, grid);
    el("line", { x1: X(t), y1: 14, x2: X(t), y2: rulerH, stroke: colour, "stroke-width": 1.5, "stroke-dasharray": "5 3" }, ruler);
    text(ruler, X(t) + 3, lineY, name, { "font-size": 10.5, fill: colour, "font-weight": 600, class: "ruler-label" });
  }
  laneHead = el("g", { id: "lane-head" });
  el("rect", { x: 0, y: 0, width: labelW, height: rulerH, fill: "#f6f7f9" }, laneHead);
  text(laneHead, 8, 22, "lane", { "font-size": 10, fill: "#6b7785" });
  const fit = (s, room) => {
    let name = s;
    while (tw(name) > room && name.length > 4) name = name.slice(0, -2);
    return name !== s ? name.slice(0, -1) + "…" : s;
  };
  const marksLayer = el("g", { id: "marks" }, tl);
  for (const row of rows) {
    const { top, height } = row;
    el("line", { x1: 0, y1: top + height, x2: width, y2: top + height, stroke: "#e3e7eb" }, tl);
    el("line", { x1: 0, y1: top + height, x2: labelW, y2: top + height, stroke: "#e3e7eb" }, labels);
    let layer;
    if (row.lane !== undefined) {
      const lane = D.lanes[row.lane];
      const indent = row.member ? 20 : 8;
      const g = el("g", { class: "lane-label", "data-lane": lane.id, "data-actor": lane.id, "data-kind": lane.kind }, labels);
      if (lane.owner !== undefined) g.setAttribute("data-group", lane.owner);
      const t = text(g, indent, top + 15, fit(lane.label, labelW - 12 - indent),
        { "font-size": 11.5, "font-weight": lane.kind === "unit" || lane.kind === "stage" ? 700 : 400 });
      el("title", {}, g).textContent = lane.label;
      t.setAttribute("fill", lane.kind === "unit" ? "#1f2933" : "#3e4c59");
      layer = el("g", { class: "lane", "data-lane": lane.id, "data-actor": lane.id, "data-kind": lane.kind }, marksLayer);
      if (lane.owner !== undefined) layer.setAttribute("data-group", lane.owner);
    } else {
      // A group's label folds and unfolds it: a click, or Enter or Space when focused.
      const o = row.head || row.summary, isOpen = !!row.head;
      const g = el("g", { class: "group-label" + (isOpen ? " open" : ""), "data-group": o.group, "data-count": o.lanes.length,
        tabindex: 0, role: "button", "aria-expanded": String(isOpen) }, labels);
      el("rect", { x: 0, y: top, width: labelW, height: height, fill: row.summary ? "#eef1f5" : "#f6f7f9" }, g);
      const about = groupSummary(o.lanes) + (o.group === "scene" ? " of the stage" : " of " + o.group);
      // Where the column is narrow the group's place under its owner names the owner.
      const shown = labelW < 200 ? groupSummary(o.lanes) : about;
      text(g, 8, top + 15, (isOpen ? "▾ " : "▸ ") + fit(shown, labelW - 24), { "font-size": 11.5, fill: "#0b4f99", class: "toggle" });
      el("title", {}, g).textContent = about + (isOpen ? ": click to fold" : ": click to unfold");
      g.setAttribute("aria-label", about + (isOpen ? ", unfolded" : ", folded"));
      g.addEventListener("click", () => toggleGroup(o.group));
      g.addEventListener("keydown", (ev) => {
        if (ev.key !== "Enter" && ev.key !== " ") return;
        ev.preventDefault(); ev.stopPropagation();
        toggleGroup(o.group);
      });
      layer = el("g", { class: "group-lane" + (isOpen ? " open" : ""), "data-group": o.group, "data-kind": "group" }, marksLayer);
    }
    el("rect", { class: "lane-bg", x: 0, y: top, width: width, height: height, fill: "transparent" }, layer);
    for (const { dy, g } of row.items) drawItem(layer, top + dy, g);
  }
  // The tag beside what a call shows on a target it missed.
  function missTag(parent, x, top) {
    const g = el("g", { class: "miss-tag" }, parent);
    el("rect", { x: x, y: top + 2, width: missW, height: rowH - 6, rx: 3, fill: "#fff", stroke: "#b42318", "stroke-width": 1 }, g);
    text(g, x + 5, top + rowH / 2 + 2, "miss", { "font-size": 10, "font-weight": 700, "dominant-baseline": "middle", fill: "#b42318" });
  }
  function markNode(parent, m, shape) {
    const node = el("g", { class: "mark " + shape + " " + m.cls, "data-record": m.record, "data-t": m.t, "data-label": m.label,
      "data-actor": D.lanes[m.lane].id, "data-kind": m.kind }, parent);
    if ("ht" in m) { node.classList.add("missed"); node.setAttribute("data-ht", m.ht === null ? "none" : m.ht); }
    return node;
  }
  function drawItem(layer, top, g) {
    if (g.compact) {
      const m = g.compact;
      const node = markNode(layer, m, (m.len > 0 ? "bar" : "point") + " compact");
      const fill = m.colour || colours[m.cls] || "#7b8794";
      el("rect", { x: g.x0, y: top, width: g.w, height: stripH - 2, rx: 1, fill: fill, "fill-opacity": m.len > 0 ? 0.75 : 1,
        stroke: "ht" in m ? "#b42318" : (m.len > 0 ? "#5b6875" : "none"), "stroke-width": "ht" in m ? 1.2 : 0.4 }, node);
      el("title", {}, node).textContent = m.label + ("ht" in m ? " (miss)" : "");
      hook(node, m);
    } else if (g.run) {
      const bars = g.run.slice().sort((a, b) => b.w - a.w);
      for (const b of bars) {
        const m = b.bar;
        const node = markNode(layer, m, "bar");
        el("rect", { x: b.x0, y: top + 1, width: b.w, height: rowH - 4, rx: 2, fill: m.colour || colours[m.cls] || "#7b8794",
          "fill-opacity": 0.8, stroke: "#fff", "stroke-width": 0.6 }, node);
        el("title", {}, node).textContent = m.label;
        hook(node, m);
      }
      text(layer, g.end + 4, top + rowH / 2 + 2, g.label, { "font-size": 11, "dominant-baseline": "middle", fill: "#1f2933", class: "run-label" });
    } else if (g.bar) {
      const m = g.bar;
      const node = markNode(layer, m, "bar");
      let fill = m.colour || colours[m.cls] || "#7b8794", opacity = 0.85;
      if (m.cls === "mask") opacity = Math.max(0.3, D.records[m.record].opacity === null ? 1 : D.records[m.record].opacity);
      el("rect", { x: g.x0, y: top + 1, width: g.w, height: rowH - 4, rx: 3, fill: fill, "fill-opacity": opacity,
        stroke: m.cls === "tint" || m.cls === "mask" || m.cls === "life" ? "#5b6875" : "none", "stroke-width": 0.8 }, node);
      const inside = g.labelW <= g.w;
      const dark = (() => { const c = parseInt(fill.slice(1, 7), 16); return ((c >> 16 & 255) * 0.3 + (c >> 8 & 255) * 0.59 + (c & 255) * 0.11) * opacity + 255 * (1 - opacity) < 140; })();
      const lx = inside ? g.x0 + 4 : g.x0 + g.w + 4;
      text(node, lx, top + rowH / 2 + 2, m.label,
          { "font-size": 11, "dominant-baseline": "middle", fill: inside && dark ? "#fff" : "#1f2933" });
      if ("ht" in m) missTag(node, lx + tw(m.label) + 4, top);
      el("title", {}, node).textContent = m.label;
      hook(node, m);
      // An animation's events: a tick at each, named when there is room.
      for (const [name, t] of m.events || []) {
        const x = X(t);
        const tick = el("g", { class: "anim-event", "data-name": name, "data-t": t, "data-actor": D.lanes[m.lane].id }, layer);
        el("line", { x1: x, y1: top - 1, x2: x, y2: top + rowH - 2, stroke: "#1f5f1f", "stroke-width": 1.5 }, tick);
        el("path", { d: "M" + (x - 3) + " " + (top - 1) + " L" + (x + 3) + " " + (top - 1) + " L" + x + " " + (top + 3) + " Z", fill: "#1f5f1f" }, tick);
        text(tick, x + 3, top + rowH / 2 + 2, name, { "font-size": 9.5, "font-weight": 600, "dominant-baseline": "middle", fill: "#133d13",
          stroke: "#fff", "stroke-width": 2.5, "paint-order": "stroke" });
        el("title", {}, tick).textContent = "event " + name + " of " + m.label + " at " + fmt(t) + " s";
      }
    } else {
      let x = g.x0;
      el("line", { x1: X(g.t), y1: top - 1, x2: X(g.t), y2: top + rowH - 2, stroke: "#1f2933", "stroke-width": 1 }, layer);
      g.points.forEach((m, k) => {
        const w = g.widths[k], pill = "ht" in m ? w - missW - 2 : w;
        const node = markNode(layer, m, "point");
        el("rect", { x: x + 3, y: top + 1, width: pill - 2, height: rowH - 4, rx: 8, fill: colours[m.cls] || colours.other }, node);
        text(node, x + 9, top + rowH / 2 + 2, m.label, { "font-size": 11, "dominant-baseline": "middle", fill: inkOn(colours[m.cls] || colours.other) });
        if ("ht" in m) missTag(node, x + 3 + pill, top);
        hook(node, m);
        x += w + 2;
      });
    }
  }
  tl.appendChild(rulerLayer);
  labels.appendChild(laneHead);
  playhead = el("line", { id: "playhead", x1: 0, y1: 0, x2: 0, y2: totalH, stroke: "#0b6bcb", "stroke-width": 2, "pointer-events": "none" }, tl);
  stickRuler();
  // What draws over the timeline (another run's marks) draws again once it has been redrawn:
  // after a zoom, a fold or a filter.
  tl.dispatchEvent(new CustomEvent("battlefx-timeline", { bubbles: true }));
  }
  // The ruler and the lanes' heading follow the box's vertical scroll.
  function stickRuler() {
    const top = box.scrollTop;
    rulerLayer.setAttribute("transform", "translate(0 " + top + ")");
    laneHead.setAttribute("transform", "translate(0 " + top + ")");
  }
  box.addEventListener("scroll", stickRuler);
  {
    const asked = readHash();
    for (const g of asked.open) if (groupNames.includes(g)) open.add(g);
    for (const k of asked.hide) if (KINDS.some(([kind]) => kind === k)) hidden.add(k);
  }
  drawChips();
  drawFoldAll();
  drawTimeline();

  // ---- the checks ------------------------------------------------------------------------------
  const list = $("warnings");
  $("warnings-title").textContent = "Timing checks (" + D.warnings.length + ")";
  if (!D.warnings.length) {
    const li = document.createElement("li");
    li.className = "none";
    li.textContent = "No timing check fires.";
    list.appendChild(li);
  }
  for (const w of D.warnings) {
    const li = document.createElement("li");
    li.className = "warning";
    li.dataset.check = w.check;
    const b = document.createElement("span");
    b.className = "check";
    b.textContent = w.check;
    li.appendChild(b);
    li.append(w.message);
    if (w.record !== null) {
      const pre = document.createElement("pre");
      pre.textContent = JSON.stringify(D.records[w.record]);
      li.appendChild(pre);
      const r = D.records[w.record];
      if (typeof r.t === "number") li.addEventListener("click", () => setFrame(frameAt(r.t)));
    }
    list.appendChild(li);
  }

  // ---- time: the scrubber, play and pause, the view of the time axis, keys and the address ----
  const scrub = $("scrub"), playBtn = $("play"), speed = $("speed");
  scrub.max = F.count - 1;
  let frame = 0, playing = false, clock = F.t0, last = 0;
  let inT = null, outT = null, looping = false;
  const lastT = timeOf(F.count - 1);
  const clampT = (t) => Math.max(F.t0, Math.min(lastT, t));
  const num = (v) => String(Math.round(v * 1e6) / 1e6);

  // The view in the address: "#t=1.25&in=0.5&out=2&zoom=240&loop=1&speed=0.25" (zoom in pixels a
  // second, speed one of the player's),
  // written as it changes and read on load, so that a copied link opens the same view.
  // Keys the page does not know (what another script on the page keeps there) are carried
  // through after its own, in their order.
  const hashKeys = ["t", "in", "out", "zoom", "loop", "speed", "open", "hide"];
  function hashParts() { return location.hash.replace(/^#/, "").split("&").filter((p) => p !== ""); }
  let hashWritten = 0, hashTimer = 0;
  function writeHash() {
    const parts = ["t=" + num(timeOf(frame))];
    if (inT !== null) parts.push("in=" + num(inT));
    if (outT !== null) parts.push("out=" + num(outT));
    if (Math.abs(pxs - basePxs) > 1e-9) parts.push("zoom=" + num(pxs));
    if (looping) parts.push("loop=1");
    if (speed.value !== "1") parts.push("speed=" + speed.value);
    // Actor names may hold any character: each is written as a URI component, "," between.
    const opened = groupNames.filter((g) => open.has(g));
    if (opened.length) parts.push("open=" + opened.map(encodeURIComponent).join(","));
    const off = KINDS.map(([k]) => k).filter((k) => hidden.has(k));
    if (off.length) parts.push("hide=" + off.join(","));
    for (const p of hashParts()) if (!hashKeys.includes(p.split("=")[0])) parts.push(p);
    const hash = "#" + parts.join("&");
    if (location.hash !== hash) history.replaceState(null, "", hash);
    hashWritten = performance.now();
  }
  // While playing the address is written a few times a second (browsers throttle more).
  function noteView() {
    clearTimeout(hashTimer);
    if (!playing || performance.now() - hashWritten > 250) writeHash();
    else hashTimer = setTimeout(writeHash, 260);
  }
  function readHash() {
    const q = {};
    for (const part of hashParts()) {
      const at = part.indexOf("=");
      if (at > 0) q[part.slice(0, at)] = part.slice(at + 1);
    }
    const n = (k) => (k in q && isFinite(parseFloat(q[k])) ? parseFloat(q[k]) : null);
    const list = (k) => (q[k] ? q[k].split(",").map((v) => { try { return decodeURIComponent(v); } catch { return null; } })
      .filter((v) => v !== null) : []);
    return { t: n("t"), in: n("in"), out: n("out"), zoom: n("zoom"), loop: q.loop === "1", speed: q.speed, open: list("open"), hide: list("hide") };
  }

  function drawRange() {
    const a = inT !== null ? inT : D.begin, b = outT !== null ? outT : D.begin + span;
    const shown = inT !== null || outT !== null;
    for (const r of [rangeBand, rangeMarks]) {
      r.setAttribute("x", X(a)); r.setAttribute("width", shown ? Math.max(X(b) - X(a), 1) : 0);
    }
    $("range").textContent = shown ? "range " + fmt(a) + " to " + fmt(b) + " s" + (looping ? " · looping" : "") : (looping ? "looping" : "");
    $("zoom").textContent = Math.round(pxs) + " px/s";
  }
  // Keeps the playhead in view: when it leaves the visible part, the view turns to it.
  function follow(t) {
    const x = X(t), left = wrap.scrollLeft, w = wrap.clientWidth;
    if (x < left + 8 || x > left + w - 24) wrap.scrollLeft = Math.max(0, x - w * 0.15);
  }
  function setFrame(f, keepClock) {
    frame = Math.max(0, Math.min(F.count - 1, f));
    if (!keepClock) clock = timeOf(frame);
    scrub.value = frame;
    const t = timeOf(frame);
    $("time").textContent = fmt(t) + " s";
    $("time").dataset.t = t;
    playhead.setAttribute("x1", X(t)); playhead.setAttribute("x2", X(t));
    drawStage(frame);
    drawState(frame);
    if (playing) follow(t);
    noteView();
  }
  const setTime = (t) => setFrame(frameAt(t));
  function tick(now) {
    if (!playing) return;
    clock += (now - last) / 1000 * parseFloat(speed.value);
    last = now;
    if (looping && inT !== null && outT !== null && outT > inT && clock >= outT) clock = inT + (clock - outT) % (outT - inT);
    if (clock >= lastT) { setFrame(F.count - 1); pause(); return; }
    setFrame(frameAt(clock), true);
    requestAnimationFrame(tick);
  }
  function pause() { playing = false; playBtn.textContent = "▶ Play"; writeHash(); }
  function play() {
    if (looping && inT !== null && outT !== null && (timeOf(frame) < inT || timeOf(frame) >= outT)) setTime(inT);
    else if (frame >= F.count - 1) setFrame(0);
    playing = true; playBtn.textContent = "❚❚ Pause"; last = performance.now();
    requestAnimationFrame(tick);
  }
  const toggle = () => (playing ? pause() : play());
  playBtn.addEventListener("click", toggle);
  scrub.addEventListener("input", () => { pause(); setFrame(parseInt(scrub.value, 10)); });

  // Zoom about a time kept where it is on the screen.
  function zoomTo(newPxs, aboutT, atX) {
    newPxs = Math.max(fitPxs() / 4, Math.min(20000, newPxs));
    if (Math.abs(newPxs - pxs) < 1e-9) return;
    const t = aboutT !== undefined ? aboutT : timeOf(frame);
    const x = atX !== undefined ? atX : X(t) - wrap.scrollLeft;
    pxs = newPxs;
    drawTimeline();
    drawRange();
    wrap.scrollLeft = Math.max(0, X(t) - x);
    setFrame(frame, true);
  }
  $("fit").addEventListener("click", () => { zoomTo(fitPxs(), D.begin, 14); wrap.scrollLeft = 0; noteView(); });
  $("zoom-in").addEventListener("click", () => zoomTo(pxs * 1.5));
  $("zoom-out").addEventListener("click", () => zoomTo(pxs / 1.5));
  const xIn = (ev) => ev.clientX - wrap.getBoundingClientRect().left;
  let wheelZoom = 1, wheelAt = null;
  wrap.addEventListener("wheel", (ev) => {
    if (!ev.ctrlKey) return;  // a pinch reads as a wheel with ctrl; a plain wheel pans as it would
    ev.preventDefault();
    wheelZoom *= Math.exp(-ev.deltaY * 0.002);
    const x = xIn(ev);
    if (wheelAt === null) requestAnimationFrame(() => {
      const t = timeAtX(wrap.scrollLeft + wheelAt);
      zoomTo(pxs * wheelZoom, t, wheelAt);
      wheelZoom = 1; wheelAt = null;
    });
    wheelAt = x;
  }, { passive: false });

  // Pressing on the ruler or a lane scrubs there and dragging scrubs on; with Shift or the
  // middle button a drag pans the view instead.
  let drag = null;
  wrap.addEventListener("pointerdown", (ev) => {
    if (ev.button !== 0 && ev.button !== 1) return;
    const pan = ev.button === 1 || ev.shiftKey;
    drag = { pan: pan, x: ev.clientX, left: wrap.scrollLeft, id: ev.pointerId };
    if (!pan) { pause(); setTime(timeAtX(wrap.scrollLeft + xIn(ev))); }
    else ev.preventDefault();
  });
  window.addEventListener("pointermove", (ev) => {
    if (!drag || ev.pointerId !== drag.id) return;
    if (drag.pan) wrap.scrollLeft = drag.left - (ev.clientX - drag.x);
    else if (ev.buttons & 1) setTime(timeAtX(wrap.scrollLeft + xIn(ev)));
  });
  window.addEventListener("pointerup", () => { drag = null; });

  // Keys: Space plays or pauses, ← → step a frame, , and . go to the previous or next mark,
  // [ and ] set the in and out points, L loops between them.
  // The marks shown: a hidden kind's are passed over.
  const markTimes = () => Array.from(new Set(D.marks.filter((m, k) => !hidden.has(markKind[k])).map((m) => m.t)
    .concat([D.start, endT]))).sort((a, b) => a - b);
  document.addEventListener("keydown", (ev) => {
    if (ev.ctrlKey || ev.metaKey || ev.altKey) return;
    const tag = ev.target && ev.target.tagName;
    if (tag === "SELECT" || (tag === "INPUT" && ev.target !== scrub)) return;
    const t = timeOf(frame);
    let done = true;
    if (ev.key === " ") toggle();
    else if (ev.key === "ArrowRight") { pause(); setFrame(frame + 1); follow(timeOf(frame)); }
    else if (ev.key === "ArrowLeft") { pause(); setFrame(frame - 1); follow(timeOf(frame)); }
    else if (ev.key === ".") { const n = markTimes().find((m) => m > t + 0.5 / F.fps); if (n !== undefined) { pause(); setTime(n); follow(n); } }
    else if (ev.key === ",") { const p = markTimes().filter((m) => m < t - 0.5 / F.fps).pop(); if (p !== undefined) { pause(); setTime(p); follow(p); } }
    else if (ev.key === "[") { inT = t; if (outT !== null && outT <= inT) outT = null; drawRange(); noteView(); }
    else if (ev.key === "]") { outT = t; if (inT !== null && inT >= outT) inT = null; drawRange(); noteView(); }
    else if (ev.key === "l" || ev.key === "L") { looping = !looping; drawRange(); noteView(); }
    else done = false;
    if (done) ev.preventDefault();
  });
  // Space on a focused button would press it as well.
  document.addEventListener("keyup", (ev) => { if (ev.key === " " && ev.target && ev.target.tagName === "BUTTON") ev.preventDefault(); });

  window.battlefx = { data: D, setTime: setTime, time: () => timeOf(frame), frame: () => frame, zoom: () => pxs,
    range: () => ({ in: inT, out: outT, loop: looping }), x: X, open: () => groupNames.filter((g) => open.has(g)),
    hidden: () => KINDS.map(([k]) => k).filter((k) => hidden.has(k)),
    // The kind the filter knows a mark of class `cls` in a lane of `laneKind` by.
    kindOf: kindFor,
    // The group a lane is drawn in (its owner's, for an effect or a text), or null.
    groupOf: (id) => { const l = D.lanes.find((x) => x.id === id); return l && isFx(l) ? (l.owner !== undefined ? l.owner : "scene") : null; },
    // Unfolds a group as a click on its label does, the address and all.
    unfold: (g) => { if (groupNames.includes(g) && !open.has(g)) toggleGroup(g, true); },
    // Shows a kind the chips hide, as a click on its chip does.
    show: (kind) => {
      if (!hidden.has(kind)) return;
      hidden.delete(kind);
      drawChips();
      relayout();
      noteView();
    } };
  // Open the view the address asks for.
  const asked = readHash();
  if (asked.in !== null) inT = clampT(asked.in);
  if (asked.out !== null) outT = clampT(asked.out);
  if (inT !== null && outT !== null && outT <= inT) outT = null;
  looping = asked.loop;
  if ([...speed.options].some((o) => o.value === asked.speed)) speed.value = asked.speed;
  speed.addEventListener("change", writeHash);
  const t0 = asked.t !== null ? asked.t : D.start;
  if (asked.zoom !== null && asked.zoom > 0) { pxs = Math.max(fitPxs() / 4, Math.min(20000, asked.zoom)); drawTimeline(); }
  drawRange();
  setTime(t0);
  follow(timeOf(frame));
})();
