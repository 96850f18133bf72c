"""Control endpoints through which a test scripts the server.

POST /__control/script   a JSON rule or list of rules (see scripted.py), appended
POST /__control/reset    forget rules and the request log
GET  /__control/log      the request log as JSON (optionally ?path=/x)
GET  /__control/count    number of logged requests (optionally ?path=/x)
GET  /__control/ping     "pong"
"""

import json


def _logged(request):
    path = request.params.get("path", [None])[0]
    with request.state.lock:
        entries = list(request.state.log)
    if path is not None:
        entries = [e for e in entries if e["path"] == path]
    return entries


def handle(request):
    path = request.url_path
    if not path.startswith("/__control/"):
        return False
    name = path[len("/__control/"):]
    if name == "ping":
        request.send_reply(200, "pong", content_type="text/plain")
    elif name == "reset":
        request.state.reset()
        request.send_reply(200, "ok", content_type="text/plain")
    elif name == "script":
        try:
            rules = json.loads(request.read_body().decode("utf-8"))
        except ValueError as exc:
            request.send_reply(400, "bad rule: %s" % exc, content_type="text/plain")
            return True
        rules = rules if isinstance(rules, list) else [rules]
        if not all(isinstance(r, dict) and "path" in r for r in rules):
            request.send_reply(400, "every rule needs a path", content_type="text/plain")
            return True
        with request.state.lock:
            request.state.rules.extend(rules)
        request.send_reply(200, "ok", content_type="text/plain")
    elif name == "log":
        request.send_reply(200, json.dumps(_logged(request)), content_type="text/plain")
    elif name == "count":
        request.send_reply(200, str(len(_logged(request))), content_type="text/plain")
    else:
        request.send_reply(404, "unknown control " + name, content_type="text/plain")
    return True
