"""The attendance report of the suite's server: GET
/tree_meetingSignatureReport.action?sessionId=<id>.

A test sets it up with POST /__signin/setup, a JSON object (a new setup
replaces the previous one):
  reports   {session id: [entry, ...]}: entry {"name", "num", "time",
            "seconds"} (texts or numbers, written as attributes of an <item>
            in one <detail>); a session without a report gets an empty one
  body      a reply text sent as is for every session (a malformed report)
Faults (drops, stalls, status codes) are the scripted rules' (see scripted.py)
on the same path.
"""

import json
import threading
import xml.sax.saxutils as saxutils

from . import setup_body

REPORT_PATH = "/tree_meetingSignatureReport.action"
SETUP_PATH = "/__signin/setup"

_lock = threading.Lock()
_setup = {}


def _handle_setup(request):
    global _setup
    setup = setup_body.read_posted(request)
    if setup is None:
        return
    with _lock:
        _setup = setup
    request.send_reply(200, "ok", content_type="text/plain")


def _report(entries):
    items = "".join("<item %s/>" % " ".join("%s=%s" % (key, saxutils.quoteattr(str(entry[key])))
                                           for key in ("name", "num", "time", "seconds") if key in entry)
                    for entry in entries)
    return '<?xml version="1.0" encoding="UTF-8"?><report><detail>%s</detail></report>' % items


def handle(request):
    path = request.url_path
    if path == SETUP_PATH and request.command == "POST":
        _handle_setup(request)
        return True
    if path != REPORT_PATH:
        return False
    with _lock:
        setup = json.loads(json.dumps(_setup))
    if "body" in setup:
        body = setup["body"]
    else:
        values = request.params.get("sessionId") or [""]
        body = _report(setup.get("reports", {}).get(values[0], []))
    request.send_reply(200, body.encode("utf-8"), content_type="text/xml; charset=utf-8")
    return True
