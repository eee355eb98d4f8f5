#!/usr/bin/env bash
# Configures and builds the sanitizer build into build-asan/: JUCE, the app's
# code, the unit tests and the fuzz targets, all with clang's ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
if [ -z "${HOME:-}" ] && [ -z "${CCACHE_DIR:-}" ]; then
    export CCACHE_DIR="$PWD/build-asan/.ccache"
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake -S . -B build-asan "${generator[@]}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DQUORVELIUM_SANITIZE=ON
fi
cmake --build build-asan --parallel "$(nproc)" --target quorvelium_tests quorvelium_fuzzers "$@"
