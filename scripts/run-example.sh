#!/usr/bin/env bash
# Builds the framework and runs the example host; arguments, if any, go to vantorel-play.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target vantorel-play vantorel-test-plugins
# Without arguments: the shipped movie played into the probe plug-in.
if [ $# -eq 0 ]; then
  set -- --plugin build/release/plugins/Probe.plugin --time 0.5 examples/movies/probe-movie.swf
fi
exec build/release/examples/play/vantorel-play "$@"
