"""Large files for segmented downloads, sent from the disk in pieces (never read
whole into memory), with faults for single byte ranges.

  GET /seg/<name>          the file <name> below --root; single byte ranges
                           (206 / 416), Last-Modified, Accept-Ranges
  GET /seg-stats/<name>    JSON {"requests": n, "body_bytes": n} for /seg/<name>

Faults are scripted rules (POST /__control/script) whose path is
"seg:/seg/<name>"; the plain scripted service never matches such a path:

  range_start   only a request whose range starts at this offset
                (-1: only a request without a range; omitted: any request)
  times         how often the rule answers (default: always)
  status        answer with this status and a short text body
  ignore_range  answer 200 with the whole file
  shift         answer the range starting this many bytes later, and say so
                in Content-Range (a reply for another range than asked)
  fault         {"close_after": n} body bytes, then the connection is cut;
                {"stall_after": n, "stall_body": s} silence after n bytes;
                {"stall": s} silence before the reply;
                {"drop": true} close without a reply
  rate          bytes per second per connection; a rule with path "seg:rate"
                throttles every /seg/ request and is never used up
  no_last_modified  leave the Last-Modified header out

The first matching rule with a reply key wins; throttling adds to it.
"""

import email.utils
import json
import os
import socket
import threading
import time

from . import files

PREFIX = "/seg/"
STATS = "/seg-stats/"
CHUNK = 256 * 1024

_stats_lock = threading.Lock()
_stats = {}  # url path -> [requests, body bytes]


def _count(path, requests=0, body=0):
    with _stats_lock:
        entry = _stats.setdefault(path, [0, 0])
        entry[0] += requests
        entry[1] += body


def _take_rule(request, range_start):
    """The first scripted fault for this path and range, its use counted."""
    key = "seg:" + request.url_path
    return request.state.take_first(
        lambda rule: rule.get("path") == key and rule.get("range_start", range_start) == range_start)


def _rate(request):
    with request.state.lock:
        for rule in request.state.rules:
            if rule.get("path") == "seg:rate":
                return float(rule.get("rate", 0))
    return 0.0


def _send_part(request, path, first, count, status, headers, fault, rate):
    request.send_response(status)
    for name, value in headers:
        request.send_header(name, str(value))
    request.send_header("Content-Length", str(count))
    request.end_headers()
    if request.command == "HEAD" or count == 0:
        return
    limit = count
    stall_after = None
    if fault.get("close_after") is not None:
        limit = min(count, int(fault["close_after"]))
    if fault.get("stall_after") is not None:
        stall_after = int(fault["stall_after"])
    sent = 0
    started = time.monotonic()
    try:
        with open(path, "rb") as f:
            if not rate and stall_after is None and limit == count and hasattr(request.connection, "sendfile") \
                    and not hasattr(request.connection, "getpeercert"):
                request.wfile.flush()
                while sent < count:
                    done = os.sendfile(request.connection.fileno(), f.fileno(), first + sent, count - sent)
                    if done <= 0:
                        break
                    sent += done
                    _count(request.url_path, body=done)
                return
            f.seek(first)
            while sent < limit:
                piece = min(CHUNK, limit - sent)
                if stall_after is not None and sent < stall_after:
                    piece = min(piece, stall_after - sent)
                data = f.read(piece)
                if not data:
                    break
                request.wfile.write(data)
                sent += len(data)
                _count(request.url_path, body=len(data))
                if stall_after is not None and sent == stall_after:
                    request.wfile.flush()
                    time.sleep(float(fault.get("stall_body", 5)))
                    stall_after = None
                if rate:
                    ahead = sent / rate - (time.monotonic() - started)
                    if ahead > 0:
                        time.sleep(ahead)
            request.wfile.flush()
    except (BrokenPipeError, ConnectionResetError, OSError):
        request.close_connection = True
        return
    if limit < count:
        request.close_connection = True
        try:
            request.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def _stats_reply(request):
    name = request.url_path[len(STATS):]
    with _stats_lock:
        requests, body = _stats.get(PREFIX + name, [0, 0])
    request.send_reply(200, json.dumps({"requests": requests, "body_bytes": body}),
                       content_type="text/plain")


def handle(request):
    if request.url_path.startswith(STATS):
        _stats_reply(request)
        return True
    if not request.url_path.startswith(PREFIX) or request.command not in ("GET", "HEAD"):
        return False
    path = files.resolve(request, request.url_path[len(PREFIX):])
    if path is None:
        return False
    _count(request.url_path, requests=1)
    size = os.path.getsize(path)
    wanted = files.parse_range(request.headers.get("Range"), size)
    range_start = wanted[0] if isinstance(wanted, tuple) else -1
    rule = _take_rule(request, range_start) or {}
    headers = [("Accept-Ranges", "bytes"), ("Content-Type", "application/octet-stream")]
    if not rule.get("no_last_modified"):
        headers.append(("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True)))
    fault = rule.get("fault") or {}
    rate = float(rule.get("rate", 0)) or _rate(request)

    if fault.get("stall"):
        time.sleep(float(fault["stall"]))
    if fault.get("drop"):
        request.close_connection = True
        return True
    if "status" in rule:
        request.send_reply(int(rule["status"]), "scripted %d\n" % int(rule["status"]),
                           content_type="text/plain")
        return True
    if rule.get("ignore_range") or wanted is None:
        _send_part(request, path, 0, size, 200, headers, fault, rate)
    elif wanted == "unsatisfiable":
        headers.append(("Content-Range", "bytes */%d" % size))
        request.send_reply(416, b"", headers)
    else:
        first, last = wanted
        shift = int(rule.get("shift", 0))
        if shift:
            first = min(first + shift, last)
        headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
        _send_part(request, path, first, last - first + 1, 206, headers, fault, rate)
    return True
