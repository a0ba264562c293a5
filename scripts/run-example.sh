#!/usr/bin/env bash
# Builds the framework and runs the example host; arguments, if any, go to vantorel-play.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target vantorel-play vantorel-xinput vantorel-test-plugins
# Without arguments: the shipped movie played into the probe plug-in, in a real window when there is
# a display or xvfb-run can make one.
if [ $# -eq 0 ]; then
  set -- --plugin build/release/plugins/Probe.plugin --time 0.5 --attr paint=updates examples/movies/probe-movie.swf
  if [ -n "${DISPLAY:-}" ]; then
    set -- --show "$@"
  elif command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" build/release/examples/play/vantorel-play --show "$@"
  fi
fi
exec build/release/examples/play/vantorel-play "$@"
