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
  author_ids     {userid: body}: get_author_id.asp answered per author (its
                 userid); an author not listed gets "0|Unknown author"
  report         RetCode of report_upload_server and its cancel (default 1)
  lumora_as      the body of get_lumora_as (default: RetCode 1 and one Records
                 record of Index 0 naming this server itself, type "qms"); in
                 it "{host}" stands for this server's 127.0.0.1:port
  lms_key        the body of the LMS key address /lms/get_key (default "1|key")
  lms_validate   the body of /lms/validate_course (default "1|")
  lms_courses    the body of /lms/course_list (default a Morvanex document
                 with RetCode 1 and no courses)
  lms_folders    the body of /lms/folder_list (as lms_courses)
GET /__publishing/setup gives the current setup back.

Both probe pages of the upload servers, /morvanex-idm/v4/opr/getimage.asp and
/morvanex-me/v4/opr/getimage.asp, answer a tiny GIF; a scripted rule on their
path makes one stall ({"fault": {"stall": s}}) or refuse ({"fault": {"drop":
true}}). Every request is in the log with its query as it arrived.
"""

import json
import threading

from . import setup_body

ENVELOPE_PATH = "/morvanex-idm/v7/ci/default.asp"
SETUP_PATH = "/__publishing/setup"
OPERATIONS = ("check_content_exist", "get_user_lumora_config", "report_upload_server",
              "report_upload_server_cancel", "get_lumora_as")
PROBE_PATHS = ("/morvanex-idm/v4/opr/getimage.asp", "/morvanex-me/v4/opr/getimage.asp")
LMS_PATHS = {
    "/lms/get_key": ("lms_key", "1|key"),
    "/lms/validate_course": ("lms_validate", "1|"),
    "/lms/course_list": ("lms_courses", "<Morvanex><RetCode>1</RetCode><Courses/></Morvanex>"),
    "/lms/folder_list": ("lms_folders", "<Morvanex><RetCode>1</RetCode><Course/></Morvanex>"),
}
GIF = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")
DEFAULT_LUMORA_AS = ('<VelMsg><RetCode>1</RetCode><Desc>Servers</Desc><Records><Record Index="0">'
                     '<Server iis="{host}" type="qms" timeout="0"/></Record></Records></VelMsg>')

_lock = threading.Lock()
_setup = {}
_check_taken = 0


def _xml(request, body):
    request.send_reply(200, body.encode("utf-8"), content_type="text/xml; charset=utf-8")


def _handle_setup(request):
    global _setup, _check_taken
    if request.command == "POST":
        setup = setup_body.read_posted(request)
        if setup is None:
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
    if operation == "get_lumora_as":
        host = "127.0.0.1:%d" % request.server.server_address[1]
        _xml(request, setup.get("lumora_as", DEFAULT_LUMORA_AS).replace("{host}", host))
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
    if path in PROBE_PATHS:
        request.send_reply(200, GIF, content_type="image/gif")
        return True
    if path in LMS_PATHS:
        key, default = LMS_PATHS[path]
        with _lock:
            body = _setup.get(key, default)
        request.send_reply(200, body.encode("utf-8"), content_type="text/plain; charset=utf-8")
        return True
    if path.endswith("/lms/get_author_id.asp"):
        with _lock:
            per_author = _setup.get("author_ids")
            if per_author is not None:
                userid = (request.params.get("userid") or [""])[0]
                body = per_author.get(userid, "0|Unknown author")
            else:
                body = _setup.get("author_id", "1|A-1")
        request.send_reply(200, body.encode("utf-8"), content_type="text/plain; charset=utf-8")
        return True
    return False
