"""HTTP(S) server core: request log, scripted rules, reply writer with faults."""

import argparse
import http.server
import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

from . import tls
from .services import SERVICES
from .parent_watch import end_with_parent


class State:
    """Everything the services share; guarded by `lock`."""

    def __init__(self, root):
        self.root = os.path.abspath(root) if root else None
        self.lock = threading.Lock()
        self.rules = []  # scripted replies, consulted in order
        self.log = []  # one dict per request (control requests left out)

    def reset(self):
        with self.lock:
            self.rules.clear()
            self.log.clear()

    def take_first(self, matches):
        """The first rule for which matches(rule) holds and whose "times" are
        not used up, its use counted; None when there is none."""
        with self.lock:
            for rule in self.rules:
                if not matches(rule):
                    continue
                times = rule.get("times", -1)
                if times == 0:
                    continue
                if times > 0:
                    rule["times"] = times - 1
                return dict(rule)
        return None

    def take_rule(self, method, path, query, headers=None, tls=False):
        """The first rule that matches, its use counted; None when none does."""
        headers = headers or {}

        def matches(rule):
            if rule.get("path") != path:
                return False
            if "method" in rule and rule["method"].upper() != method:
                return False
            if "query" in rule and rule["query"] not in query:
                return False
            if "params" in rule:
                parsed = urllib.parse.parse_qs(query, keep_blank_values=True)
                if any(parsed.get(k) != [v] for k, v in rule["params"].items()):
                    return False
            if "tls" in rule and bool(rule["tls"]) != tls:
                return False
            if "request_header" in rule:
                name, text = rule["request_header"]
                if text not in headers.get(name.lower(), "\0"):
                    return False
            return not ("no_request_header" in rule and rule["no_request_header"].lower() in headers)

        return self.take_first(matches)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "V7TestServer/1.0"
    # Headers and body go out in separate writes; without this a client that
    # keeps the connection waits for a delayed acknowledgement each time.
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):  # keep the test output quiet
        if self.server.verbose:
            sys.stderr.write("v7server: " + (fmt % args) + "\n")

    # -- what services use -------------------------------------------------
    @property
    def state(self):
        return self.server.state

    def read_body(self):
        """The request body (Content-Length or chunked), read once."""
        if hasattr(self, "_body"):
            return self._body
        data = b""
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    break
                data += self.rfile.read(size)
                self.rfile.readline()
        else:
            length = int(self.headers.get("Content-Length", "0") or 0)
            if length:
                data = self.rfile.read(length)
        self._body = data
        return data

    def send_reply(self, status, body=b"", headers=None, fault=None, content_type=None):
        """Writes one reply. `headers` is a list of (name, value) pairs or a dict.

        `fault` may hold: "drop" (close without a reply), "stall" (seconds to
        wait before the reply), "close_after" (body bytes sent before the
        connection is closed), "stall_after" + "stall_body" (body bytes, then
        seconds of silence)."""
        fault = fault or {}
        if isinstance(body, str):
            body = body.encode("utf-8")
        if fault.get("stall"):
            time.sleep(float(fault["stall"]))
        if fault.get("drop"):
            self.close_connection = True
            return
        pairs = list(headers.items()) if isinstance(headers, dict) else list(headers or [])
        names = {name.lower() for name, _ in pairs}
        self.send_response(status)
        if content_type is not None and "content-type" not in names:
            pairs.append(("Content-Type", content_type))
        for name, value in pairs:
            self.send_header(name, str(value))
        if "content-length" not in names:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command == "HEAD":
            return
        limit = fault.get("close_after")
        if limit is not None:
            self.wfile.write(body[: int(limit)])
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        stall_after = fault.get("stall_after")
        if stall_after is not None:
            self.wfile.write(body[: int(stall_after)])
            self.wfile.flush()
            time.sleep(float(fault.get("stall_body", 5)))
            body = body[int(stall_after):]
        self.wfile.write(body)

    def is_tls(self):
        return isinstance(self.connection, ssl.SSLSocket)

    # -- dispatch ------------------------------------------------------------
    def _dispatch(self):
        parts = urllib.parse.urlsplit(self.path)
        self.url_path = urllib.parse.unquote(parts.path) or "/"
        self.query = parts.query
        self.params = urllib.parse.parse_qs(parts.query, keep_blank_values=True)
        if not self.url_path.startswith("/__control/"):
            body = self.read_body()
            with self.state.lock:
                self.state.log.append({
                    "method": self.command,
                    "path": self.url_path,
                    "query": self.query,
                    "target": self.path,
                    "request_line": self.requestline,
                    "headers": {k.lower(): v for k, v in self.headers.items()},
                    "body_length": len(body),
                    "tls": self.is_tls(),
                    # the client's port: requests with the same one came over one connection
                    "peer": self.client_address[1],
                    "time": time.time(),
                })
        for service in SERVICES:
            if service.handle(self):
                return
        self.send_reply(404, "not found\n", content_type="text/plain")

    def do_GET(self):
        self._dispatch()

    do_POST = do_GET
    do_HEAD = do_GET
    do_PUT = do_GET


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # socketserver's default backlog of 5 drops the connections beyond it when a
    # client opens ten at once; each dropped one waits a second for its retry.
    request_queue_size = 128
    tls_context = None

    def finish_request(self, request, client_address):
        # With TLS on, one port speaks both: a connection that opens with a TLS
        # handshake record is wrapped, any other is served in plain HTTP.
        if self.tls_context is not None:
            try:
                request.settimeout(10)
                first = request.recv(1, socket.MSG_PEEK)
                if first == b"\x16":
                    request = self.tls_context.wrap_socket(request, server_side=True)
                request.settimeout(None)
            except (OSError, ssl.SSLError):
                return
        self.RequestHandlerClass(request, client_address, self)


def main(argv):
    end_with_parent()
    parser = argparse.ArgumentParser(prog="v7server")
    parser.add_argument("--root", help="folder whose files are served")
    parser.add_argument("--port", type=int, default=0, help="port, 0 for one the system chooses")
    parser.add_argument("--https", metavar="FOLDER",
                        help="speak TLS as well as plain HTTP on the port; the test CA (ca.pem) "
                             "and the server key are made in FOLDER")
    parser.add_argument("--script", metavar="FILE", help="JSON list of rules loaded at start")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args(argv)

    server = Server(("127.0.0.1", args.port), Handler, bind_and_activate=False)
    # A port the system chooses is bound without SO_REUSEADDR and given it once we listen. Bound
    # with it, the port would let in another process that binds it with SO_REUSEADDR before we
    # listen (a proxy of another test, started on a port it picked as free a moment before), and
    # of the two the second to listen fails: this server would end before it reports its port.
    # Given after the listen, it still lets a server started later on this port (--port, a
    # restart) take it while our connections wait out TIME_WAIT.
    server.allow_reuse_address = args.port != 0
    try:
        server.server_bind()
        server.server_activate()
        server.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    except BaseException:
        server.server_close()
        raise
    server.state = State(args.root)
    server.verbose = args.verbose
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            rules = json.load(f)
        server.state.rules.extend(rules if isinstance(rules, list) else [rules])
    if args.https:
        cert, key = tls.make_test_certificates(args.https)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.tls_context = context
    scheme = "https" if args.https else "http"
    server.base_url = "%s://127.0.0.1:%d" % (scheme, server.server_address[1])
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    return 0
