#!/usr/bin/env bash
# Starts Jexa from a build folder; without a display, on a virtual one.
set -euo pipefail
build=${1:-build}
exe="$build/bin/jexa"
if [ ! -x "$exe" ]; then
  echo "run: the build holds no application yet ($exe); the libraries and tests are built."
  exit 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display; starting Jexa under Xvfb (it runs until stopped)"
  export QT_XCB_GL_INTEGRATION=xcb_glx
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$exe"
fi
exec "$exe"
