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

}  // namespace

std::string servedPage(std::string_view page, std::uint64_t run) {
    std::string script(kScript);
    const std::string_view mark = "@@RUN@@";
    script.replace(script.find(mark), mark.size(), std::to_string(run));
    std::string out(page);
    const std::size_t at = out.rfind("</body>");
    out.insert(at == std::string::npos ? out.size() : at, script);
    return out;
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
