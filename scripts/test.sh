#!/usr/bin/env bash
# Sets up, builds and runs every test: logic and off-screen component tests,
# the ThreadSanitizer stress test, the real-window tests under Xvfb, and, once
# scripts/build-windows.sh has made the Windows executables, their smoke test
# under Wine (reported as skipped before that).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel 2 "$@"
