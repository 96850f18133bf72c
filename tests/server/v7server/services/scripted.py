"""Replies scripted by the tests through POST /__control/script.

A rule is a JSON object:
  path      exact request path (no query) the rule answers (required)
  method    only this method
  query     only when the query string contains this text
  params    {key: value}: only when the query gives each key exactly this one value
  tls       only for requests over TLS (true) or plain HTTP (false)
  request_header  [name, text]: only when that request header contains text
  no_request_header  name: only when the request lacks that header
  times     how often the rule answers (default: always); used rules are skipped
  status    reply status (default 200, or 302 with "redirect")
  redirect  Location of the reply
  headers   [[name, value], ...] or {name: value}
  content_type, body (text), body_hex (bytes as hex)
  file      serve this file of --root instead (with ranges), see files.py
  ignore_range  with "file": answer a range request with 200 and the whole file
  fault     {"drop": true} | {"stall": s} | {"close_after": n} |
            {"stall_after": n, "stall_body": s}; see core.Handler.send_reply
In texts, "{base}" stands for this server's own scheme://127.0.0.1:port.
"""

from . import files


def _expand(request, text):
    return text.replace("{base}", request.server.base_url) if isinstance(text, str) else text


def handle(request):
    headers = {k.lower(): v for k, v in request.headers.items()}
    rule = request.state.take_rule(request.command, request.url_path, request.query, headers, request.is_tls())
    if rule is None:
        return False
    request.read_body()
    if "file" in rule:
        files.serve(request, rule["file"], ignore_range=rule.get("ignore_range", False),
                    fault=rule.get("fault"), extra_headers=rule.get("headers"))
        return True
    headers = rule.get("headers") or []
    headers = list(headers.items()) if isinstance(headers, dict) else [tuple(h) for h in headers]
    headers = [(n, _expand(request, v)) for n, v in headers]
    status = rule.get("status")
    if "redirect" in rule:
        headers.append(("Location", _expand(request, rule["redirect"])))
        status = status or 302
    if "body_hex" in rule:
        body = bytes.fromhex(rule["body_hex"])
    else:
        body = _expand(request, rule.get("body", "")).encode("utf-8")
    request.send_reply(status or 200, body, headers, fault=rule.get("fault"),
                       content_type=rule.get("content_type"))
    return True
