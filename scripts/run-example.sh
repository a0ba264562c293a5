#!/usr/bin/env bash
# Builds the framework and runs the example host on the project's own probe plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target vantorel-play vantorel-test-plugins
exec build/release/examples/play/vantorel-play "$@"
