"""The account operations of the suite's server: the request envelope
(default.asp with functionid get_protocol_type, login,
change_user_password, check_schedule_lumora_id and send_invite_email) and the school-group
query (any path ending in get_school_group.php).

A test sets the service up with POST /__account/setup, a JSON object (every
key optional; a new setup replaces the whole previous one):
  protocol_type  RetCode of get_protocol_type (default 0); a text is sent as is
  protocol_types {host: answer} for get_protocol_type per Host header (the
                 server text a client puts in its address), before
                 protocol_type: a number or text is the RetCode, null a reply
                 without RetCode, "drop" no answer at all (the connection closes)
  protocol_over  {"https": answer, "http": answer}: the answer by the scheme
                 the question came over, before the two above (a scheme not
                 named falls through to them)
  lumora_ids     [{"groupid", "lumoraid"}]: the scheduler IDs the server
                 knows; check_schedule_lumora_id answers RetCode 1 for a
                 listed pair, else RetCode 0
  retcodes       {"login" | "change_user_password" | "send_invite_email" |
                 "check_schedule_lumora_id": code or [code, ...]}: the
                 operation is answered with these RetCode children in order,
                 whoever asks
  users          [{"username", "password" (the scrambled letters the client
                 sends), "groupid", "logintype", "records": [record, ...]}]
                 record: {"UserID": "7", "SSLType": "1", ..., "LMS": {...},
                 "Live": {...}, "Course": [{"DisplayID", "Title", "SectionFormat",
                 "StartDate", "Folders": [{"Name", "Section"}]}],
                 "Role": [{"ID", "Name"}]}; keys are written in this order;
                 "Lumora" is "1" unless the record gives it; each Record carries
                 its position in the list as its Index attribute (the reply's
                 first Record, Index 0, holds SSLType and NTAuth, the second,
                 Index 1, UserID)
  retcode        RetCode of a login that matches a user (default "1")
  groups         [{"ID", "Name"}] for get_school_group.php
  total          the total that get_school_group.php reports, whatever the
                 groups are (default: the number of matching groups)
  malformed      {"get_protocol_type" | "login" | "school_group": kind}, with
                 kind one of: html, bad_utf8, wrong_root, lower_root,
                 empty_retcode, word_retcode, retcode0, huge, entity_bomb,
                 external_entity, deep, bad_total, no_retcode, no_desc, or echo (an
                 error page that repeats the address asked for, query and all,
                 as some proxies and servers do)
GET /__account/setup gives the current setup back.

send_invite_email, unscripted, answers RetCode 1 and Desc "Mail sent".
A login that matches no user gets RetCode 0 and Desc "Login failed";
change_user_password, unscripted, succeeds for a user whose password is oldpwd
(and then keeps newpwd), else RetCode 0.
"""

import json
import threading
import xml.sax.saxutils as saxutils

from . import setup_body

ENVELOPE_PATH = "/morvanex-idm/v7/ci/default.asp"
SETUP_PATH = "/__account/setup"

_lock = threading.Lock()
_setup = {}


def _escape(text):
    return saxutils.escape(str(text))


def _attr(text):
    return saxutils.quoteattr(str(text))


def _element(name, value):
    """One reply field: nested dicts and lists become nested elements."""
    if isinstance(value, dict):
        inner = "".join(_element(k, v) for k, v in value.items())
        return "<%s>%s</%s>" % (name, inner, name)
    if isinstance(value, list):
        return "".join(_element(name, item) for item in value)
    return "<%s>%s</%s>" % (name, _escape(value), name)


def _course(course):
    parts = []
    for key, value in course.items():
        if key == "Folders":
            parts.append("<Folders>%s</Folders>" % "".join(_element("Folder", f) for f in value))
        else:
            parts.append(_element(key, value))
    return "<Course>%s</Course>" % "".join(parts)


def _record(record, index):
    # Accounts have the recording product unless a test says otherwise.
    if "Lumora" not in record:
        record = dict(record, Lumora="1")
    parts = []
    for key, value in record.items():
        if key == "Course":
            parts.extend(_course(c) for c in value)
        else:
            parts.append(_element(key, value))
    # Each Record says by its Index which fields it carries, as the server numbers them.
    return '<Record Index="%d">%s</Record>' % (index, "".join(parts))


def _malformed(kind, root):
    """A reply that a client must refuse, as bytes."""
    if kind == "html":
        return (b"<!DOCTYPE html>\n<html><head><meta charset=utf-8><title>Server error</title></head>"
                b"<body><p>Something went wrong.<br>Please try again later.</body></html>\n")
    if kind == "bad_utf8":
        return b"<" + root.encode() + b"><RetCode>1</RetCode><Desc>\xc3\x28\xff</Desc></" + root.encode() + b">"
    if kind == "wrong_root":
        return b"<Reply><RetCode>1</RetCode></Reply>"
    if kind == "lower_root":
        return ("<%s><RetCode>1</RetCode></%s>" % (root.lower(), root.lower())).encode()
    if kind == "empty_retcode":
        return ("<%s><RetCode></RetCode></%s>" % (root, root)).encode()
    if kind == "word_retcode":
        return ("<%s><RetCode>three</RetCode></%s>" % (root, root)).encode()
    if kind == "retcode0":
        return ("<%s><RetCode>0</RetCode></%s>" % (root, root)).encode()
    if kind == "no_desc":
        return ("<%s><RetCode>1</RetCode></%s>" % (root, root)).encode()
    if kind == "no_retcode":
        return ("<%s><Desc>none</Desc></%s>" % (root, root)).encode()
    if kind == "huge":
        # Well-formed and correct apart from its size: 6 MiB of padding, more
        # than a client should ever parse.
        filler = "<Desc>" + "x" * (6 * 1024 * 1024) + "</Desc>"
        return ("<%s><RetCode>1</RetCode>%s</%s>" % (root, filler, root)).encode()
    if kind == "entity_bomb":
        lines = ['<?xml version="1.0"?>', "<!DOCTYPE %s [" % root, '<!ENTITY e0 "lol">']
        for i in range(1, 12):
            lines.append('<!ENTITY e%d "%s">' % (i, ("&e%d;" % (i - 1)) * 10))
        lines.append("]>")
        lines.append("<%s><RetCode>1</RetCode><Desc>&e11;</Desc></%s>" % (root, root))
        return "\n".join(lines).encode()
    if kind == "external_entity":
        return ('<?xml version="1.0"?><!DOCTYPE %s [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
                "<%s><RetCode>1</RetCode><Desc>&x;</Desc></%s>" % (root, root, root)).encode()
    if kind == "deep":
        return ("<%s><RetCode>1</RetCode>%s%s</%s>" % (root, "<a>" * 100000, "</a>" * 100000, root)).encode()
    if kind == "bad_total":
        return ('<%s><RetCode>1</RetCode><SchoolGroups total="many"/></%s>' % (root, root)).encode()
    return None


def _send_xml(request, body):
    if isinstance(body, str):
        body = body.encode("utf-8")
    request.send_reply(200, body, content_type="text/xml; charset=utf-8")


def _param(request, key):
    values = request.params.get(key)
    return values[0] if values else None


def _handle_setup(request):
    global _setup
    if request.command == "POST":
        setup = setup_body.read_posted(request)
        if setup is None:
            return
        with _lock:
            _setup = setup
        request.send_reply(200, "ok", content_type="text/plain")
    else:
        with _lock:
            request.send_reply(200, json.dumps(_setup), content_type="text/plain")


def _handle_envelope(request, setup):
    operation = _param(request, "functionid")
    malformed = setup.get("malformed", {})
    if operation in malformed:
        if malformed[operation] == "echo":
            scheme = "https" if request.is_tls() else "http"
            address = "%s://%s%s" % (scheme, request.headers.get("Host", ""), request.path)
            _send_xml(request, "<!DOCTYPE html>\n<html><body><p>Cannot serve %s<br>(%s)</body></html>\n"
                      % (_escape(address), _escape(request.path)))
            return
        _send_xml(request, _malformed(malformed[operation], "VelMsg"))
        return
    if operation == "get_protocol_type":
        per_host = setup.get("protocol_types", {})
        per_scheme = setup.get("protocol_over", {})
        scheme = "https" if request.is_tls() else "http"
        host = request.headers.get("Host", "")
        if scheme in per_scheme:
            answer = per_scheme[scheme]
        else:
            answer = per_host[host] if host in per_host else setup.get("protocol_type", 0)
        if answer == "drop":
            request.send_reply(200, b"", fault={"drop": True})
        elif answer is None:
            _send_xml(request, "<VelMsg><Desc>No protocol type</Desc></VelMsg>")
        else:
            _send_xml(request, "<VelMsg><RetCode>%s</RetCode></VelMsg>" % _escape(answer))
        return
    scripted = setup.get("retcodes", {})
    if operation in scripted:
        codes = scripted[operation]
        codes = codes if isinstance(codes, list) else [codes]
        _send_xml(request, "<VelMsg>%s<Desc>Scripted</Desc></VelMsg>"
                  % "".join("<RetCode>%s</RetCode>" % _escape(c) for c in codes))
        return
    if operation == "send_invite_email":
        _send_xml(request, "<VelMsg><RetCode>1</RetCode><Desc>Mail sent</Desc></VelMsg>")
        return
    if operation == "check_schedule_lumora_id":
        known = any(_param(request, "groupid") == entry.get("groupid") and
                    _param(request, "lumoraid") == entry.get("lumoraid") for entry in setup.get("lumora_ids", []))
        _send_xml(request, "<VelMsg><RetCode>%d</RetCode><Desc>%s</Desc></VelMsg>"
                  % (1 if known else 0, "Known" if known else "Unknown Lumora ID"))
        return
    if operation == "change_user_password":
        for user in setup.get("users", []):
            if all(_param(request, key) == user.get(field) for key, field in
                   (("username", "username"), ("groupid", "groupid"), ("oldpwd", "password"))):
                with _lock:
                    for stored in _setup.get("users", []):
                        if stored.get("username") == user.get("username"):
                            stored["password"] = _param(request, "newpwd")
                _send_xml(request, "<VelMsg><RetCode>1</RetCode><Desc>Password changed</Desc></VelMsg>")
                return
        _send_xml(request, "<VelMsg><RetCode>0</RetCode><Desc>Change failed</Desc></VelMsg>")
        return
    if operation == "login":
        for user in setup.get("users", []):
            if all(_param(request, key) == user.get(key) for key in
                   ("username", "password", "groupid", "logintype")):
                records = "".join(_record(r, i) for i, r in enumerate(user.get("records", [])))
                body = "<VelMsg><RetCode>%s</RetCode><Desc>Welcome</Desc>" % _escape(setup.get("retcode", "1"))
                if records:
                    body += "<Records>%s</Records>" % records
                _send_xml(request, body + "</VelMsg>")
                return
        _send_xml(request, "<VelMsg><RetCode>0</RetCode><Desc>Login failed</Desc></VelMsg>")
        return
    _send_xml(request, "<VelMsg><RetCode>-1</RetCode><Desc>Unknown operation</Desc></VelMsg>")


def _handle_school_groups(request, setup):
    kind = setup.get("malformed", {}).get("school_group")
    if kind:
        _send_xml(request, _malformed(kind, "Morvanex"))
        return
    try:
        start = int(_param(request, "startpos") or 0)
        count = int(_param(request, "recordcount") or 0)
    except ValueError:
        _send_xml(request, "<Morvanex><RetCode>0</RetCode></Morvanex>")
        return
    keyword = (_param(request, "keyword") or "").lower()
    groups = [g for g in setup.get("groups", []) if keyword in g.get("Name", "").lower()]
    page = groups[start:] if count <= 0 else groups[start:start + count]
    items = "".join("<SchoolGroup ID=%s Name=%s/>" % (_attr(g["ID"]), _attr(g["Name"])) for g in page)
    _send_xml(request, '<Morvanex><RetCode>1</RetCode><SchoolGroups total="%d">%s</SchoolGroups></Morvanex>'
              % (int(setup.get("total", len(groups))), items))


def handle(request):
    path = request.url_path
    if path == SETUP_PATH:
        _handle_setup(request)
        return True
    with _lock:
        setup = json.loads(json.dumps(_setup))
    if path == ENVELOPE_PATH:
        _handle_envelope(request, setup)
        return True
    if path.endswith("/get_school_group.php"):
        _handle_school_groups(request, setup)
        return True
    return False
