#!/usr/bin/env python3
"""Serves a download server folder (made by make-server.sh) over HTTP on
127.0.0.1 only, on a free port unless one is given. Prints the download
source to enter in the game's options ("127.0.0.1:PORT") and runs until it
gets SIGINT (Ctrl+C) or SIGTERM, then closes its socket and exits with 0.

    python3 tools/jigsaws/serve.py [FOLDER] [--port N] [--port-file FILE]
"""
import argparse
import functools
import http.server
import os
import signal
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "build", "jigsaw-server")
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("folder", nargs="?", default=default)
    p.add_argument("--port", type=int, default=0, help="port to listen on (0: a free one)")
    p.add_argument("--port-file", help="also write the port number into this file")
    a = p.parse_args()
    folder = os.path.abspath(a.folder)
    if not os.path.isfile(os.path.join(folder, "tolva", "jigsaws_yem", "info.dat")):
        sys.exit("no tolva/jigsaws_yem/info.dat in %s: run tools/jigsaws/make-server.sh first" % folder)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), functools.partial(Handler, directory=folder))
    server.daemon_threads = True
    port = server.server_address[1]
    # shutdown() waits for serve_forever() to return, so it runs on another thread.
    stop = lambda *_: threading.Thread(target=server.shutdown).start()
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if a.port_file:
        with open(a.port_file + ".part", "w") as f:
            f.write("%d\n" % port)
        os.replace(a.port_file + ".part", a.port_file)
    print("Serving %s" % folder, flush=True)
    print("Download source: 127.0.0.1:%d" % port, flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()
    print("Stopped.", flush=True)


if __name__ == "__main__":
    main()
