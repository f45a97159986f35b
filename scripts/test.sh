#!/usr/bin/env bash
# Builds libqnt_rt.so.2 with its tests and runs every test, then the unit and
# register-level tests once more under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prereqs.sh
jobs="$(nproc)"
cmake --preset default >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
cmake --preset sanitize >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --preset sanitize --output-on-failure -j"$jobs"
