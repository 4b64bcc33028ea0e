#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and fuzzing battlefx need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config help2man
  nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  libcpp-httplib-dev
  clang libclang-rt-14-dev
  chromium
)
# The browser test drives Chromium with playwright-core from npm; Node.js comes from Debian
# where the machine has none.
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
else
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# playwright-core, at the version package-lock.json pins; it downloads no browser.
cd "$(dirname "$0")/.."
want="$(node -p 'require("./package-lock.json").packages["node_modules/playwright-core"].version')"
have="$(node -p 'try { require("./node_modules/playwright-core/package.json").version } catch { "" }')"
if [ "$want" != "$have" ]; then
  echo "setup: npm ci (playwright-core $want)"
  npm ci --no-audit --no-fund --loglevel=error
fi
