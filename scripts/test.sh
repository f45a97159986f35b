#!/usr/bin/env bash
# Builds libqnt_rt.so.2 with its tests and runs every test, with GCC and then
# with Clang (into a directory whose name has a blank, which every build step
# and test must take), then the unit and register-level tests once more under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prereqs.sh
jobs="$(nproc)"
cmake --preset default >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
cmake --preset clang >/dev/null
cmake --build "build clang" -j"$jobs"
ctest --preset clang --output-on-failure -j"$jobs"
cmake --preset sanitize >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --preset sanitize --output-on-failure -j"$jobs"
