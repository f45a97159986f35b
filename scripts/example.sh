#!/usr/bin/env bash
# Builds libqnt_rt.so.2 and runs the example programs through it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prereqs.sh
cmake -S . -B build -DQNT_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target qnt_rt service_demo blas_demo lapack_demo fft_demo
./build/example/service_demo
./build/example/blas_demo
./build/example/lapack_demo
./build/example/fft_demo
