#!/usr/bin/env bash
# Builds the download server's folder when it is missing and serves it on
# 127.0.0.1 (a free port unless --port N is given); prints the download source
# and stops on Ctrl+C or SIGTERM. Further arguments go to serve.py.
#
#   bash tools/jigsaws/serve-jigsaws.sh [BUILD_DIR] [--port N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../../build
if [[ $# -gt 0 && $1 != -* ]]; then build=$1; shift; fi
[[ -f $build/jigsaw-server/tolva/jigsaws_yem/info.dat ]] || bash "$here/make-server.sh" "$build/jigsaw-server" "$build"
exec python3 "$here/serve.py" "$build/jigsaw-server" "$@"
