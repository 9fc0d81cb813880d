#!/usr/bin/env bash
# Installs what is missing and builds everything: the engine (native and WebAssembly),
# the page, the asset table and the host. Pass --with-tests to also install the test
# tools and build the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=""
[ "${1:-}" = "--with-tests" ] && with_tests="--with-tests"

./scripts/install-deps.sh $with_tests
./scripts/fetch-wasm-deps.sh

# npm packages from the committed lock file; reinstalled only when the lock changed.
if [ ! -f ui/node_modules/.package-lock.json ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build

if [ -n "$with_tests" ]; then
  # Fuzz targets: the engine again, with clang, libFuzzer and ASan + UBSan.
  cmake -S engine -B build/fuzz -G Ninja -DORVANE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/fuzz
fi
