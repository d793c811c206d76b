#!/usr/bin/env bash
# Remakes doc/jexa-intro.png, the README's picture: the window as Jexa opens
# on the intro example, taken by the screenshot test on a virtual display.
# Builds first (as `make` does); the build folder may be given, default build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
make -C "$root" build BUILD="$build" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
TMPDIR="$out" "$root/tools/test-env.sh" --xvfb "$build/bin/test_jexa_app" \
  --gtest_filter=WindowTest.ScreenshotShowsTheIntroExampleInTheView >"$out/log" 2>&1 || {
  cat "$out/log" >&2
  exit 1
}
cp "$out/jexa_window.png" "$root/doc/jexa-intro.png"
echo "doc/jexa-intro.png: $(wc -c <"$root/doc/jexa-intro.png") bytes"
