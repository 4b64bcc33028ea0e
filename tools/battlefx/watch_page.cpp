#include "watch_page.hpp"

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
  function showError(text) {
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
      title.textContent = "Not run: the page shows the last good run";
      const message = document.createElement("div");
      message.className = "message";
      box.append(title, message);
      document.body.append(box);
    }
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
  events.addEventListener("error", (e) => { if (typeof e.data === "string") showError(e.data); });
})();
</script>
)";

// Lists the changes (read from the data block before it) in a panel at the top of the page;
// clicking one scrubs to its time in this run, or in the other where this run has none.
constexpr std::string_view kChangesScript = R"page(<style>
  #changes-panel { margin: 0 0 12px; padding: 8px 12px; background: #fff; border: 1px solid #dde3ea; border-radius: 6px; }
  #changes-panel h2 { margin: 0 0 6px; }
  #changes-panel ul { list-style: none; margin: 0; padding: 0; max-height: 220px; overflow: auto; font-size: 13px; }
  #changes-panel li { padding: 3px 6px; margin-bottom: 3px; border-left: 3px solid #8a96a3; background: #f6f8fa;
    cursor: pointer; overflow-wrap: anywhere; }
  #changes-panel li.moved { border-color: #d9822b; } #changes-panel li.changed { border-color: #3a78c2; }
  #changes-panel li.added { border-color: #3f9c35; } #changes-panel li.removed { border-color: #d64545; }
  #changes-panel li.none { cursor: default; border-color: #3f9c35; }
  #changes-panel .kind { font-weight: 600; margin-right: 6px; }
</style>
<script id="battlefx-changes-panel">
(() => {
  const D = JSON.parse(document.getElementById("battlefx-changes").textContent);
  const C = { against: D.against, changes: D.diff.changes };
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
  const panel = document.createElement("section");
  panel.id = "changes-panel";
  const title = document.createElement("h2");
  const named = document.createElement("span");
  named.style.textTransform = "none";
  named.textContent = C.against;
  title.append(C.changes.length ? "Changes from " : "No changes from ", named,
               C.changes.length ? " (" + C.changes.length + ")" : "");
  const list = document.createElement("ul");
  for (const c of C.changes) {
    const item = document.createElement("li");
    item.className = c.kind;
    const kind = document.createElement("span");
    kind.className = "kind";
    kind.textContent = c.kind;
    item.append(kind, document.createTextNode(text(c)));
    const t = c.kind === "duration" ? null : (c.after ?? c.before);
    if (t !== null && window.battlefx) item.addEventListener("click", () => window.battlefx.setTime(t));
    else item.style.cursor = "default";
    list.append(item);
  }
  panel.append(title, list);
  const main = document.querySelector("main");
  (main || document.body).prepend(panel);
})();
</script>
)page";

std::string insertBeforeBodyEnd(std::string_view page, std::string_view what) {
    std::string out(page);
    const std::size_t at = out.rfind("</body>");
    out.insert(at == std::string::npos ? out.size() : at, what);
    return out;
}

// `text` as a JSON string.
std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (b < 0x20) {
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace

std::string pageWithChanges(std::string_view page, std::string_view changesJson, std::string_view against) {
    std::string data = "{\"against\": " + jsonString(against) + ", \"diff\": " + std::string(changesJson) + "}";
    // No "<" in a data block, so that no string in it can end the block or open a comment: in JSON
    // a "<" stands only inside a string, where \u003c reads as the same character.
    std::string safe;
    for (const char ch : data) {
        if (ch == '<') safe += "\\u003c";
        else safe += ch;
    }
    return insertBeforeBodyEnd(page, "<script type=\"application/json\" id=\"battlefx-changes\">" + safe +
                                         "</script>\n" + std::string(kChangesScript));
}

std::string servedPage(std::string_view page, std::uint64_t run) {
    std::string script(kScript);
    const std::string_view mark = "@@RUN@@";
    script.replace(script.find(mark), mark.size(), std::to_string(run));
    return insertBeforeBodyEnd(page, script);
}

std::string serverSentEvent(std::string_view name, std::string_view data) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "event: ";
    out += name;
    out += "\ndata: ";
    // Each line of the data on a "data:" line of its own (the browser joins them with line feeds);
    // other control characters, a carriage return among them, would end a line too: they are
    // written as \x0d, as the command writes them on the terminal.
    for (const char ch : data) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            out += "\ndata: ";
        } else if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    out += "\n\n";
    return out;
}

}  // namespace battlefx::tool
