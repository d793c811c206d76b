#!/usr/bin/env bash
# Runs one test binary in a private settings folder; with --xvfb, on a virtual
# X display with Mesa's software OpenGL through GLX (GLEW is a GLX build).
set -uo pipefail
xvfb=0
if [ "${1:-}" = "--xvfb" ]; then xvfb=1; shift; fi
cfg=$(mktemp -d)
trap 'rm -rf "$cfg"' EXIT
export XDG_CONFIG_HOME="$cfg"
if [ $xvfb -eq 1 ]; then
  export QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=xcb_glx
  # Parallel tests each take a display; a random start keeps them from racing.
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1600x1200x24 -nolisten tcp" "$@"
else
  "$@"
fi
