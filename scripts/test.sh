#!/usr/bin/env bash
# Installs what is missing, builds, runs every test and a short fuzzing round.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
# A few seconds per fuzz target under the sanitizers (see scripts/fuzz.sh).
scripts/fuzz.sh --ci
