"""What the services that tests set up share: the JSON object a test posts to a
service's setup path."""

import json


def read_posted(request):
    """The posted JSON object (an empty body is {}), or None once a 400 that
    names the fault has been sent."""
    try:
        return json.loads(request.read_body().decode("utf-8") or "{}")
    except ValueError as exc:
        request.send_reply(400, "bad setup: %s" % exc, content_type="text/plain")
        return None
