"""A small SOCKS 4 and 4A proxy for the tests (danted does not resolve the
names of SOCKS 4A requests). Names are looked up in --map first, so a test can
use a name that only the proxy knows.

  python3 -m v7server.socks4 --log FILE [--map name=address ...]
prints "PORT <n>"; each request adds "CONNECT <name or address>:<port>" to FILE.
"""

import argparse
import socket
import socketserver
import struct
import sys
import threading
from .parent_watch import end_with_parent


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        client = self.request
        head = self._read(client, 8)
        if head is None or head[0] != 4 or head[1] != 1:
            return
        port = struct.unpack(">H", head[2:4])[0]
        address = socket.inet_ntoa(head[4:8])
        if self._read_text(client) is None:  # user id
            return
        name = address
        if head[4:7] == b"\0\0\0" and head[7] != 0:  # 4A: the name follows
            name = self._read_text(client)
            if name is None:
                return
        with self.server.log_lock, open(self.server.log_path, "a", encoding="utf-8") as log:
            log.write("CONNECT %s:%d\n" % (name, port))
        target = self.server.names.get(name.lower(), name)
        try:
            upstream = socket.create_connection((target, port), timeout=10)
        except OSError:
            client.sendall(b"\0\x5b" + b"\0" * 6)
            return
        client.sendall(b"\0\x5a" + head[2:8])
        self._pump(client, upstream)

    @staticmethod
    def _read(sock, count):
        data = b""
        while len(data) < count:
            chunk = sock.recv(count - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    @staticmethod
    def _read_text(sock):
        data = b""
        while len(data) < 256:
            ch = sock.recv(1)
            if not ch:
                return None
            if ch == b"\0":
                return data.decode("latin-1")
            data += ch
        return None

    @staticmethod
    def _pump(a, b):
        def copy(src, dst):
            try:
                while True:
                    chunk = src.recv(65536)
                    if not chunk:
                        break
                    dst.sendall(chunk)
            except OSError:
                pass
            for s in (src, dst):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        t = threading.Thread(target=copy, args=(b, a), daemon=True)
        t.start()
        copy(a, b)
        t.join()
        b.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    # The port is the system's choice: with SO_REUSEADDR another process binding it before
    # we listen would be let in, and the second to listen fails (see core.main).
    allow_reuse_address = False


def main(argv):
    end_with_parent()
    parser = argparse.ArgumentParser(prog="v7server.socks4")
    parser.add_argument("--log", required=True)
    parser.add_argument("--map", action="append", default=[], metavar="NAME=ADDRESS")
    args = parser.parse_args(argv)
    server = Server(("127.0.0.1", 0), Handler)
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.names = dict(m.lower().split("=", 1) for m in args.map)
    open(args.log, "a").close()
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
