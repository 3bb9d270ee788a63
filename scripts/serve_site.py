#!/usr/bin/env python3
"""Serves the web page's site directory on 127.0.0.1: each file as it is, or
its precompressed NAME.gz beside it (Content-Encoding: gzip) to a browser
that takes gzip, as static hosts with precompressed files do.

    scripts/serve_site.py SITE-DIR PORT
"""
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.svg': 'image/svg+xml'}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        accepts = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not accepts or not os.path.isfile(path + '.gz'):
            return super().send_head()
        try:
            f = open(path + '.gz', 'rb')
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    site, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *a, **k: Handler(*a, directory=site, **k)  # noqa: E731
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
