"""The publishing operations of the suite's server: default.asp with
functionid check_content_exist, get_user_lumora_config, report_upload_server
and report_upload_server_cancel, and the author look-up of the LMS bridge
(any path ending in /lms/get_author_id.asp). Every request is in the core's
log with its query as it arrived.

A test sets the service up with POST /__publishing/setup, a JSON object (every
key optional; a new setup replaces the whole previous one):
  check_content  what check_content_exist answers: a RetCode (number or text,
                 default 2, "the content is new"), {"body": text} for a reply
                 sent as it stands (an HTML page, say), or a list of these,
                 taken one per request (the last one stays)
  lumora_config  the body of get_user_lumora_config (default a VelMsg with
                 RetCode 1)
  author_id      the plain-text body of get_author_id.asp (default "1|A-1")
  report         RetCode of report_upload_server and its cancel (default 1)
GET /__publishing/setup gives the current setup back.
"""

import json
import threading

ENVELOPE_PATH = "/morvanex-idm/v7/ci/default.asp"
SETUP_PATH = "/__publishing/setup"
OPERATIONS = ("check_content_exist", "get_user_lumora_config", "report_upload_server",
              "report_upload_server_cancel")

_lock = threading.Lock()
_setup = {}
_check_taken = 0


def _xml(request, body):
    request.send_reply(200, body.encode("utf-8"), content_type="text/xml; charset=utf-8")


def _handle_setup(request):
    global _setup, _check_taken
    if request.command == "POST":
        try:
            setup = json.loads(request.read_body().decode("utf-8") or "{}")
        except ValueError as exc:
            request.send_reply(400, "bad setup: %s" % exc, content_type="text/plain")
            return
        with _lock:
            _setup = setup
            _check_taken = 0
        request.send_reply(200, "ok", content_type="text/plain")
    else:
        with _lock:
            request.send_reply(200, json.dumps(_setup), content_type="text/plain")


def _check_answer():
    global _check_taken
    with _lock:
        answer = _setup.get("check_content", 2)
        if isinstance(answer, list):
            if not answer:
                return 2
            index = min(_check_taken, len(answer) - 1)
            _check_taken += 1
            return answer[index]
        return answer


def _handle_envelope(request, operation):
    with _lock:
        setup = json.loads(json.dumps(_setup))
    if operation == "check_content_exist":
        answer = _check_answer()
        if isinstance(answer, dict):
            request.send_reply(200, answer.get("body", "").encode("utf-8"),
                               content_type=answer.get("content_type", "text/html"))
        else:
            _xml(request, "<VelMsg><RetCode>%s</RetCode><Desc>Content check</Desc></VelMsg>" % answer)
        return
    if operation == "get_user_lumora_config":
        _xml(request, setup.get("lumora_config",
                                "<VelMsg><RetCode>1</RetCode><Desc>Config</Desc></VelMsg>"))
        return
    _xml(request, "<VelMsg><RetCode>%s</RetCode><Desc>Reported</Desc></VelMsg>" % setup.get("report", 1))


def handle(request):
    path = request.url_path
    if path == SETUP_PATH:
        _handle_setup(request)
        return True
    if path == ENVELOPE_PATH:
        values = request.params.get("functionid") or [""]
        if values[0] in OPERATIONS:
            _handle_envelope(request, values[0])
            return True
        return False
    if path.endswith("/lms/get_author_id.asp"):
        with _lock:
            body = _setup.get("author_id", "1|A-1")
        request.send_reply(200, body.encode("utf-8"), content_type="text/plain; charset=utf-8")
        return True
    return False
