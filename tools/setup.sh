#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and fetches the two source
# packages the build compiles from (luabind, and vcglib out of meshlab).
# Quick when everything is already there: it only looks.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/deps"

die() { echo "setup: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else die "need root (or sudo) to run: $*"; fi
}

apt_updated=0
apt_update() {
  [ "$apt_updated" -eq 1 ] && return 0
  echo "setup: apt-get update"
  as_root apt-get update -qq || die "apt-get update failed"
  apt_updated=1
}

# 1. Debian packages.
wanted=$(grep -v '^\s*#' "$top/tools/packages.txt" | grep -v '^\s*$')
missing=()
for p in $wanted; do
  st=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$st" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || die "apt-get install failed for: ${missing[*]}"
fi

# 2. Source packages (never committed; deps/ is ignored by git).
have_src() { [ -f "$deps/luabind/src/class.cpp" ] && [ -f "$deps/vcglib/vcg/complex/complex.h" ]; }
if ! have_src; then
  # apt-get source needs a deb-src entry; mirror the Debian one when there is none.
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    src=/etc/apt/sources.list.d/jexa-deb-src.sources
    echo "setup: no deb-src entry found; adding $src (a copy of the Debian entries with Types: deb-src)"
    tmp=$(mktemp)
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$tmp"
    elif [ -f /etc/apt/sources.list ]; then
      src=/etc/apt/sources.list.d/jexa-deb-src.list
      grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' > "$tmp"
    fi
    [ -s "$tmp" ] || die "cannot find a Debian apt entry to mirror as deb-src"
    as_root install -m 644 "$tmp" "$src"
    rm -f "$tmp"
    apt_updated=0
  fi
  apt_update
  dl="$deps/download"
  rm -rf "$dl" "$deps/luabind" "$deps/meshlab" "$deps/vcglib"
  mkdir -p "$dl"
  for pkg in luabind meshlab; do
    echo "setup: fetching source package $pkg"
    (cd "$dl" && apt-get source --download-only -qq "$pkg" >/dev/null 2>&1) \
      || die "apt-get source --download-only $pkg failed"
    # dpkg-source checks the checksums that apt verified against the signed release.
    (cd "$dl" && dpkg-source -x -q "$pkg"_*.dsc "$deps/$pkg" >/dev/null 2>&1) \
      || die "unpacking source package $pkg failed"
  done
  mv "$deps/meshlab/vcglib" "$deps/vcglib"
  rm -rf "$deps/meshlab" "$dl" "$deps"/*.orig.tar.* "$deps"/*.debian.tar.*
  have_src || die "source packages unpacked, but luabind or vcglib is not where expected"
fi
