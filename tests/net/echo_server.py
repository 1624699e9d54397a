"""A real HTTP/1.0 server on 127.0.0.1 for the client tests.

Prints "<port> <pid>" once listening.  GET answers "GET <path> host=<Host>";
POST answers "POST <path> <length> <type>" followed by a line break and the
body it read.  /missing answers with Python's own 404 page.  The server
stops by itself after 60 seconds in case nobody stops it.
"""
import http.server
import os
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, text):
        data = text.encode("latin-1")
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path.startswith("/missing"):
            self.send_error(404)
            return
        self.answer("GET %s host=%s" % (self.path, self.headers.get("Host")))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("latin-1")
        self.answer("POST %s %d %s\n%s" % (self.path, length,
                                          self.headers.get("Content-Type"), body))


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Timer(60, lambda: os._exit(0)).start()
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()
