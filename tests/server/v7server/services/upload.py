"""The resumable upload services: upload.asp, get_upload_progress.asp and
cancelupload.asp (under any folder; the usual one is /opr/conf/).

The server keeps what it receives in the ``upload_store`` folder below --root
(a temporary folder without one), so a restarted server resumes where the last
one stopped. An upload is known by its digest text and length (the progress
id). Negotiation (MORVANEX_UPLOAD GET_FILE_INFO@@@) answers
"FINISH_UPLOAD_OK/uploads/<id>" for a file it holds whole, else
"CONTINUE_UPLOAD@<bytes held>". A data request (CONTINUE_UPLOAD@<offset>)
must start at or before the bytes held; the body is written from the offset
and the reply is the next offset, or FINISH_UPLOAD_OK once the file is whole
and its digest matches the MD5 header (OPR_FILE_FAILED@2 when it does not).

Behaviour scripted by the tests, as rules with these pseudo paths (they never
match a real request, so the scripted service leaves them alone):
  {"path": "@upload", "fault": "die", "after": n}    store the first n bytes
       of the next data body, then end the server process without a reply
  {"path": "@upload", "fault": "close", "after": n}  the same, but only the
       connection is closed
  {"path": "@upload-progress", "mode": "creep"}      progress replies that
       grow by one byte per query from the offset of the negotiation, so the
       client's flow control keeps waiting
Plain scripted rules on the real paths (for example a "request_header"
["MORVANEX_UPLOAD", "GET_FILE_INFO"] rule with body "DATEBASE_FAILED@")
answer before this service does.

GET /__upload/stats answers JSON: per progress id the largest lead of data
over the last progress count that was answered ("max_lead"), the number of
progress answers ("polls") and the offsets of the data requests ("offsets").
"""

import hashlib
import json
import os
import socket
import tempfile
import threading

_HIGH = "abcdefghijklmnpq"
_LOW = "rstuvwxyz3456789"

_lock = threading.Lock()
_stats = {}  # progress id -> {"max_lead", "polls", "offsets", "answered", "creep"}
_fallback_store = None


def digest_text(data_digest):
    return "".join(_HIGH[b >> 4] + _LOW[b & 15] for b in data_digest)


def _store(request):
    global _fallback_store
    if request.state.root:
        folder = os.path.join(request.state.root, "upload_store")
    else:
        with _lock:
            if _fallback_store is None:
                _fallback_store = tempfile.mkdtemp(prefix="v7upload_")
        folder = _fallback_store
    os.makedirs(os.path.join(folder, "uploads"), exist_ok=True)
    return folder


def _safe_id(text):
    return "".join(c for c in text if c.isalnum() or c == "-")[:80]


def _paths(request, upload_id):
    folder = _store(request)
    return os.path.join(folder, upload_id + ".part"), os.path.join(folder, "uploads", upload_id)


def _stat(upload_id):
    return _stats.setdefault(upload_id, {"max_lead": 0, "polls": 0, "offsets": [], "answered": 0, "creep": 0})


def _reply(request, text):
    request.send_reply(200, text, content_type="text/html")


def _file_digest(path):
    md5 = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            md5.update(block)
    return digest_text(md5.digest())


def _upload(request):
    header = request.headers.get("MORVANEX_UPLOAD", "")
    digest = request.headers.get("MORVANEX_MD5", "")
    try:
        length = int(request.headers.get("MORVANEX_FILE_LEN", ""))
    except ValueError:
        _reply(request, "OPR_FILE_FAILED@1")
        return
    upload_id = _safe_id("%s-%d" % (digest, length))
    part, whole = _paths(request, upload_id)
    if header == "GET_FILE_INFO@@@":
        if os.path.isfile(whole):
            _reply(request, "FINISH_UPLOAD_OK/uploads/" + upload_id)
            return
        held = os.path.getsize(part) if os.path.isfile(part) else 0
        with _lock:
            st = _stat(upload_id)
            st["answered"] = held
            st["creep"] = held
        _reply(request, "CONTINUE_UPLOAD@%d" % held)
        return
    if not header.startswith("CONTINUE_UPLOAD@") or request.command != "POST":
        _reply(request, "OPR_FILE_FAILED@3")
        return
    try:
        offset = int(header[len("CONTINUE_UPLOAD@"):])
    except ValueError:
        _reply(request, "START_ADDRESS_E@")
        return
    held = os.path.getsize(part) if os.path.isfile(part) else 0
    if offset > held or offset < 0:
        _reply(request, "START_ADDRESS_E@")
        return
    body = request.read_body()
    with _lock:
        st = _stat(upload_id)
        st["offsets"].append(offset)
        st["max_lead"] = max(st["max_lead"], offset + len(body) - st["answered"])
    fault = request.state.take_rule("POST", "@upload", "")
    if fault:
        body = body[: int(fault.get("after", 0))]
    with open(part, "r+b" if os.path.isfile(part) else "wb") as f:
        f.truncate(offset)
        f.seek(offset)
        f.write(body)
    if fault:
        if fault.get("fault") == "die":
            os._exit(3)
        request.close_connection = True
        try:
            request.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        return
    held = os.path.getsize(part)
    if held < length:
        _reply(request, "CONTINUE_UPLOAD@%d" % held)
        return
    if held > length or _file_digest(part) != digest:
        os.remove(part)
        _reply(request, "OPR_FILE_FAILED@2")
        return
    os.replace(part, whole)
    _reply(request, "FINISH_UPLOAD_OK/uploads/" + upload_id)


def _progress(request):
    upload_id = _safe_id(request.params.get("id", [""])[0])
    part, whole = _paths(request, upload_id)
    try:
        length = int(upload_id.rsplit("-", 1)[1])
    except (IndexError, ValueError):
        length = 0
    if os.path.isfile(whole):
        held = os.path.getsize(whole)
    elif os.path.isfile(part):
        held = os.path.getsize(part)
    else:
        with _lock:
            negotiated = upload_id in _stats
        if not negotiated:
            request.send_reply(404, "no such upload", content_type="text/plain")
            return
        # Negotiated, its first data not arrived yet: known, with nothing held.
        held = 0
    creep = request.state.take_rule("GET", "@upload-progress", "")
    with _lock:
        st = _stat(upload_id)
        if creep and creep.get("mode") == "creep":
            st["creep"] += 1
            held = st["creep"]
        st["polls"] += 1
        st["answered"] = held
    _reply(request, "1|%d-%d" % (held, length))


def _cancel(request):
    _reply(request, "OK")


def handle(request):
    path = request.url_path.lower()
    if path == "/__upload/stats":
        with _lock:
            text = json.dumps(_stats)
        request.send_reply(200, text, content_type="text/plain")
        return True
    if path.endswith("/get_upload_progress.asp"):
        _progress(request)
        return True
    if path.endswith("/cancelupload.asp"):
        _cancel(request)
        return True
    if path.endswith("/upload.asp"):
        _upload(request)
        return True
    return False
