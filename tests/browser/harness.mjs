// What the browser tests share: their options, the system's Chromium and playwright-core (a test
// without either is skipped, exit 77), the tally of checks, and their bounds in time.
//
//   import { option, chromium, launchOptions, check, fail, finish, within, endAfter } from "./harness.mjs";
//
// Chromium is the one on PATH (or BATTLEFX_CHROMIUM); no browser is downloaded.
import fs from "node:fs";
import path from "node:path";

export function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

function onPath(names) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}
export const executablePath = process.env.BATTLEFX_CHROMIUM || onPath(["chromium", "chromium-browser"]);
if (!executablePath) {
  console.log("skipped: no chromium on PATH (scripts/setup.sh installs Debian's chromium)");
  process.exit(77);
}
let playwright;
try {
  playwright = await import("playwright-core");
} catch {
  console.log("skipped: playwright-core is not installed (scripts/setup.sh runs npm ci)");
  process.exit(77);
}
export const { chromium } = playwright;

// How the tests start Chromium: headless, without the sandbox only as root (where it refuses
// to start with it), and nothing that reaches the network by itself.
const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
export const launchOptions = {
  executablePath,
  chromiumSandbox: !isRoot,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", ...(isRoot ? ["--no-sandbox"] : [])],
};

let passed = 0, failed = 0;
export function check(ok, what, detail) {
  if (ok) passed++;
  else fail(what + (detail !== undefined ? ": " + detail : ""));
}
export function fail(what) {
  failed++;
  console.log("FAIL " + what);
}
// Says how the checks went; the exit code: 1 when one failed.
export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

// Resolves with what `probe` returns once it is truthy, or null after `ms`.
export async function within(ms, probe) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await probe();
    if (got) return got;
    if (Date.now() > end) return null;
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Nothing outlives a test, however it ends: past `seconds` it fails, calls `stop` (to end what it
// started) and exits.
export function endAfter(seconds, stop) {
  setTimeout(() => {
    console.log(`FAIL the test did not end within ${seconds} s`);
    stop();
    process.exit(1);
  }, seconds * 1000).unref();
}
