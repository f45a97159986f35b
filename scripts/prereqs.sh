#!/usr/bin/env bash
# Installs the build and test prerequisites on a Debian machine, once.
set -euo pipefail
packages=(cmake make g++ clang gfortran binutils pkg-config libgtest-dev libbenchmark-dev valgrind
  libblas-dev libblas64-dev liblapack-dev liblapack64-dev liblapacke-dev liblapacke64-dev libopenblas-dev libopenblas64-dev libfftw3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
