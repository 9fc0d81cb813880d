#!/usr/bin/env bash
# Fetches pugixml and libdeflate from Debian's source packages into a cache outside
# the repository, for the WebAssembly build. apt reads a private sources list and
# state folder, so the system's apt configuration is left alone. Each tarball is
# checked against the checksums in its signed .dsc before it is unpacked.
set -euo pipefail

CACHE="${ORVANE_CACHE_DIR:-$HOME/.cache/orvane-office}"
OUT="$CACHE/wasm-deps"
PACKAGES=(pugixml libdeflate)

if [ -f "$OUT/pugixml/src/pugixml.cpp" ] && [ -f "$OUT/libdeflate/libdeflate.h" ]; then
  exit 0
fi

APT="$CACHE/apt"
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/src"
# The same mirrors and suites the system uses, as deb-src.
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed -e 's/^Types: deb$/Types: deb-src/' "$f" && echo
  done
} > "$APT/sources.sources"
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$APT/sources.list" || true
else
  : > "$APT/sources.list"
fi

apt_private=(-o APT::Sandbox::User=root -o Dir::Etc::SourceList="$APT/sources.list" -o Dir::Etc::SourceParts="$APT/parts"
             -o Dir::State::Lists="$APT/lists" -o Dir::Cache="$APT/cache")
mkdir -p "$APT/parts"
cp "$APT/sources.sources" "$APT/parts/debian-src.sources"
apt-get "${apt_private[@]}" update -qq
cd "$APT/src"
for p in "${PACKAGES[@]}"; do
  ls "$p"_*.dsc >/dev/null 2>&1 || apt-get "${apt_private[@]}" source --download-only -qq "$p"
done

# Verify every file the .dsc lists against its SHA-256, then unpack.
rm -rf "$OUT.tmp" && mkdir -p "$OUT.tmp"
for p in "${PACKAGES[@]}"; do
  dsc=$(ls "$p"_*.dsc | head -n 1)
  awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on&&NF==3{print $1"  "$3}' "$dsc" > "$p.sha256"
  [ -s "$p.sha256" ] || { echo "no checksums in $dsc" >&2; exit 1; }
  sha256sum --quiet -c "$p.sha256"
  orig=$(awk '{print $2}' "$p.sha256" | grep -E '\.orig\.tar\.' | head -n 1)
  mkdir -p "$OUT.tmp/$p"
  tar -xf "$orig" -C "$OUT.tmp/$p" --strip-components=1
done
rm -rf "$OUT" && mv "$OUT.tmp" "$OUT"
echo "wasm dependencies ready in $OUT"
