#!/usr/bin/env bash
# Builds libqnt_rt.so.2 with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prereqs.sh
cmake -S . -B build -DQNT_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build && ctest --output-on-failure -j"$(nproc)"
