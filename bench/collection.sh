#!/usr/bin/env bash
# The map page of a whole collection of drives in headless Chromium
# (bench/collection.mjs), and navlog-web.html with the same files: COUNT
# generated track files, 200 and 1,000 by default, as a user who opens ten
# years of drives has them.
#
#   bench/collection.sh [COUNT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# navlog-export as the bench preset builds it; the web preset's configure
# step installs the browser driver that the page's tests use.
cmake --workflow --preset bench >/dev/null
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
(($#)) || set -- 200 1000
NAVLOG_EXPORT=$root/build/bench/src/export/navlog-export \
  NAVLOG_WEB_PAGE=$root/build/web/navlog-web.html node bench/collection.mjs "$@"
