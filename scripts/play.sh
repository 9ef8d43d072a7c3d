#!/usr/bin/env bash
# Installs what is missing, builds the game (and nothing else), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build BUILD_TARGET=tolva-jigsaw bash scripts/build.sh
exec ./build/tolva-jigsaw "$@"
