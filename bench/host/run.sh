#!/usr/bin/env bash
# Host benchmarks: start-up to the painted welcome view (the host against Chromium and
# WebKitGTK's MiniBrowser loading the same page from the loopback asset server), and
# the asset table's size (brotli as carried against gzip -9 of the same files).
#
#   bench/host/run.sh [BUILD_DIR] [RUNS]      (defaults: build, 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
runs=${2:-7}
out="$build/bench-host"
mkdir -p "$out"
g++ -O2 -std=c++20 bench/host/paint_timer.cpp -lX11 -o "$out/paint_timer"

if [ -z "${ORVANE_BENCH_INNER:-}" ]; then
  exec env ORVANE_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" "$0" "$build" "$runs"
fi

title="Orvane办公 · 轻量全格式读改"
min_colours=40
scratch=$(mktemp -d)
port=48990
"$build/host/orvane-asset-server" $port >/dev/null &
server=$!
trap 'kill $server; rm -rf "$scratch"' EXIT
sleep 0.5
url="http://127.0.0.1:$port/"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One user per contender, warmed by one uncounted start, so every counted start finds
# its caches and storage in place.
measure() {
  local name=$1
  shift
  local home="$scratch/$name"
  mkdir -p "$home"
  local times=()
  for i in $(seq 0 "$runs"); do
    t=$(env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      XDG_CONFIG_HOME="$home/config" GSETTINGS_BACKEND=memory \
      "$out/paint_timer" "$title" $min_colours 30000 "$@")
    [ "$i" -gt 0 ] && times+=("$t")
    sleep 0.5
  done
  local m
  m=$(printf '%s\n' "${times[@]}" | median)
  medians[$name]=$m
  echo "$name: ${times[*]} ms; median $m ms"
}
declare -A medians

measure host "$build/host/orvane-office"
# Diagnostic: the same host with WebKit's accelerated compositing off, which under Xvfb
# (software GL) shows how much of the start-up the GL renderer takes.
measure host-no-compositing env WEBKIT_DISABLE_COMPOSITING_MODE=1 "$build/host/orvane-office"
measure chromium chromium --no-sandbox --no-first-run --disable-extensions --user-data-dir="$scratch/chromium/profile" \
  --window-size=1200,800 --window-position=0,0 "--app=$url"
measure minibrowser /usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser --geometry=1200x800 "$url"
for peer in chromium minibrowser host-no-compositing; do
  echo "host / $peer: $(awk "BEGIN{printf \"%.2f\", ${medians[host]}/${medians[$peer]}}")"
done

# Asset table: what the executable carries (the generator's own count) against
# gzip -9 of the same files.
dist="$build/ui-dist"
carried=$("$build/host/make_asset_table" "$scratch/table.cpp" "$dist" ui/content-security-policy.txt)
read -r files raw br < <(sed -E 's/asset table: ([0-9]+) files, ([0-9]+) bytes raw, ([0-9]+) bytes compressed/\1 \2 \3/' <<<"$carried")
gz=0
while IFS= read -r -d '' f; do
  gz=$((gz + $(gzip -9 -c "$f" | wc -c)))
done < <(find "$dist" -type f -print0)
echo "asset table: $files files, $raw bytes raw; carried (brotli q11) $br bytes ($(awk "BEGIN{printf \"%.2f\", $raw/$br}")x);" \
  "gzip -9 $gz bytes ($(awk "BEGIN{printf \"%.2f\", $raw/$gz}")x); brotli / gzip $(awk "BEGIN{printf \"%.2f\", $br/$gz}")"
echo "host executable: $(stat -c %s "$build/host/orvane-office") bytes"
