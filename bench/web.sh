#!/usr/bin/env bash
# Builds navlog-web.html and times it in headless Chromium (bench/web.mjs).
#
#   bench/web.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
build=$root/build/web
NAVLOG_WEB_PAGE=$build/navlog-web.html NAVLOG=$build/native/navlog \
  NAVLOG_EXPORT=$build/native/src/export/navlog-export node bench/web.mjs "$@"
