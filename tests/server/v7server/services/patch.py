"""The update services of the suite's server: the manifest patch.xml and each
file of the patch under its path with ".bin" appended.

A test sets the service up with POST /__patch/setup, a JSON object (every key
optional; a new setup replaces the whole previous one):
  tree      folder of the patch, laid out as the installation is
  version, load, patch   the level the manifest announces
  files     [{"file": "sub/dir/a.dll", "attrs": {"conf": "1", ...},
            "sha256": true, "fault": {...}}], listed in this order; name, path (".\\sub\\dir",
            or "." for the top), size, creation and last_modification (wall
            clock of UTC+8) come from the file in the tree, and "attrs" adds
            further attributes or replaces these (so a test can list names and
            paths that name no file); "sha256": true adds the file's digest
            "fault" makes the file's download go wrong, at most "times" times
            (default always; probes with a Range header do not count): "status" (e.g. 404, 500), "cut" (close after
            that many bytes), "body": "short" | "long" | "swap" (a reply one
            byte short, "extra" bytes (default 1) long, or of the same size
            with other bytes; combines with "cut" and "stall"), "stall" (seconds of silence after the first
            byte, or after "after" bytes)
  ranges    true: a file's request with a Range header gets that range (206, or 416
            with the size), as a static-file server answers; by default such a
            request gets the whole file
  manifest  a manifest text sent as it stands instead of one made from files
  kind      a manifest that a client must refuse: "not_xml", "wrong_root",
            "entity_bomb"
  sign      path of an Ed25519 private key (PEM): the manifest's detached
            signature is served at its path with ".sig" appended, as the
            base64 text of the signature of the manifest's bytes (made with the
            openssl command)
  signature what is served there instead: "wrong" (a signature of other
            bytes), "missing" (404), or a text sent as it stands
GET /__patch/setup gives the current setup back.

GET /morvanex-idm/patch/patch.xml   the manifest (404 before any setup)
GET /morvanex-idm/patch/<p>.bin     the tree's file <p> (URL-decoded; nothing
                                    outside the tree is ever served)
"""

import base64
import datetime
import hashlib
import json
import os
import subprocess
import tempfile
import threading
import urllib.parse
import xml.sax.saxutils as saxutils

from . import account, files, setup_body

MANIFEST_PATH = "/morvanex-idm/patch/patch.xml"
SIGNATURE_PATH = MANIFEST_PATH + ".sig"
FILE_PREFIX = "/morvanex-idm/patch/"
SETUP_PATH = "/__patch/setup"

_lock = threading.Lock()
_setup = None
_fault_counts = {}
_ZONE = datetime.timezone(datetime.timedelta(hours=8))


def _time(seconds):
    return datetime.datetime.fromtimestamp(seconds, _ZONE).strftime("%Y-%m-%d %H:%M:%S")


def _entry(tree, item):
    relative = item.get("file", "")
    folder, _, name = relative.rpartition("/")
    attrs = {"name": name, "path": ".\\" + folder.replace("/", "\\") if folder else "."}
    full = os.path.join(tree, relative) if tree and relative else None
    if full and os.path.isfile(full):
        info = os.stat(full)
        attrs["size"] = str(info.st_size)
        attrs["creation"] = _time(info.st_mtime)
        attrs["last_modification"] = _time(info.st_mtime)
        if item.get("sha256"):
            with open(full, "rb") as handle:
                attrs["sha256"] = hashlib.sha256(handle.read()).hexdigest()
    attrs.update({k: str(v) for k, v in item.get("attrs", {}).items()})
    return "<file %s/>" % " ".join("%s=%s" % (k, saxutils.quoteattr(v)) for k, v in attrs.items())


def _manifest(setup):
    kind = setup.get("kind")
    if kind == "not_xml":
        return b"<html><body>Service unavailable<br></body>"
    if kind == "wrong_root":
        return b'<?xml version="1.0" encoding="UTF-8"?><patchlist version="8"><file name="a"/></patchlist>'
    if kind == "entity_bomb":
        return account._malformed("entity_bomb", "filelist")
    if "manifest" in setup:
        return setup["manifest"].encode("utf-8")
    level = " ".join("%s=%s" % (k, saxutils.quoteattr(str(setup[k])))
                     for k in ("version", "load", "patch") if k in setup)
    entries = "".join("\n  " + _entry(setup.get("tree"), item) for item in setup.get("files", []))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<filelist %s>%s\n</filelist>\n'
            % (level, entries)).encode("utf-8")


def _sign(key, data):
    """The base64 text of the Ed25519 signature of `data` with the key file."""
    with tempfile.NamedTemporaryFile() as message:
        message.write(data)
        message.flush()
        raw = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", message.name],
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return base64.b64encode(raw) + b"\n"


def _signature(setup):
    """The reply for the signature's path: (status, body)."""
    kind = setup.get("signature")
    if kind == "missing" or (kind is None and "sign" not in setup):
        return 404, b"no signature"
    if kind is not None and kind != "wrong":
        return 200, kind.encode("utf-8")
    manifest = _manifest(setup)
    return 200, _sign(setup["sign"], manifest + b"x" if kind == "wrong" else manifest)


def _handle_setup(request):
    global _setup
    if request.command == "POST":
        setup = setup_body.read_posted(request)
        if setup is None:
            return
        with _lock:
            _setup = setup
            _fault_counts.clear()
        request.send_reply(200, "ok", content_type="text/plain")
        return
    with _lock:
        request.send_reply(200, json.dumps(_setup), content_type="application/json")


def handle(request):
    path = request.url_path
    if path == SETUP_PATH:
        _handle_setup(request)
        return True
    if not path.startswith(FILE_PREFIX):
        return False
    with _lock:
        setup = json.loads(json.dumps(_setup)) if _setup is not None else None
    if setup is None:
        return False
    if path == MANIFEST_PATH:
        request.send_reply(200, _manifest(setup), content_type="text/xml")
        return True
    if path == SIGNATURE_PATH:
        status, body = _signature(setup)
        request.send_reply(status, body, content_type="text/plain")
        return True
    tree = setup.get("tree")
    if not tree or not path.endswith(".bin"):
        return False
    relative = urllib.parse.unquote(path[len(FILE_PREFIX):-len(".bin")])
    root = os.path.realpath(tree)
    full = os.path.realpath(os.path.join(root, relative.lstrip("/")))
    if not full.startswith(root + os.sep) or not os.path.isfile(full):
        request.send_reply(404, "no such file", content_type="text/plain")
        return True
    if request.headers.get("Range") and setup.get("ranges"):
        # Only the bytes asked for are read, as a static-file server reads them.
        size = os.path.getsize(full)
        wanted = files.parse_range(request.headers.get("Range"), size)
        if wanted == "unsatisfiable":
            request.send_reply(416, b"", [("Content-Range", "bytes */%d" % size)],
                               content_type="application/octet-stream")
            return True
        if wanted is not None:
            first, last = wanted
            with open(full, "rb") as handle:
                handle.seek(first)
                part = handle.read(last + 1 - first)
            request.send_reply(206, part, [("Content-Range", "bytes %d-%d/%d" % (first, last, size))],
                               content_type="application/octet-stream")
            return True
    with open(full, "rb") as handle:
        body = handle.read()
    # A client's probe for the size (a range request) is answered plainly, so
    # that a fault meets the transfer itself and "times" counts transfers.
    fault = None
    if not request.headers.get("Range"):
        fault = _take_fault(setup, os.path.relpath(full, root).replace(os.sep, "/"))
    if fault is None:
        request.send_reply(200, body, content_type="application/octet-stream")
        return True
    kind = fault.get("body")
    if kind == "short":
        body = body[:-1]
    elif kind == "long":
        body = body + b"+" * int(fault.get("extra", 1))
    elif kind == "swap":
        body = bytes((b ^ 0x5A) for b in body)
    if "status" in fault:
        request.send_reply(int(fault["status"]), "fault", content_type="text/plain")
    elif "cut" in fault:
        request.send_reply(200, body, content_type="application/octet-stream",
                           fault={"close_after": int(fault["cut"])})
    elif "stall" in fault:
        request.send_reply(200, body, content_type="application/octet-stream",
                           fault={"stall_after": min(int(fault.get("after", 1)), len(body)),
                                  "stall_body": float(fault["stall"])})
    else:
        request.send_reply(200, body, content_type="application/octet-stream")
    return True


def _take_fault(setup, relative):
    """The fault of the file's next request, or None; counts the request."""
    for item in setup.get("files", []):
        if item.get("file") == relative and item.get("fault"):
            fault = item["fault"]
            with _lock:
                used = _fault_counts.get(relative, 0)
                if "times" in fault and used >= int(fault["times"]):
                    return None
                _fault_counts[relative] = used + 1
            return fault
    return None
