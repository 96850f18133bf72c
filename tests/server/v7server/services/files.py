"""Files of the --root folder, with single byte ranges (206, 416) and
Last-Modified. Any request path that names a file under the root is served;
the query string (for example a Rand key) is ignored."""

import email.utils
import mimetypes
import os

mimetypes.add_type("application/x-ns-proxy-autoconfig", ".pac")


def parse_range(value, size):
    """(first, last) of a "bytes=a-b" header, None for no usable range,
    "unsatisfiable" when it lies outside the file."""
    if not value or not value.startswith("bytes=") or "," in value:
        return None
    first, _, last = value[6:].strip().partition("-")
    try:
        if first == "":
            count = int(last)
            if count == 0:
                return "unsatisfiable"
            return max(0, size - count), size - 1
        start = int(first)
        end = int(last) if last else size - 1
    except ValueError:
        return None
    if start >= size or end < start:
        return "unsatisfiable"
    return start, min(end, size - 1)


def resolve(request, name):
    root = request.state.root
    if not root:
        return None
    path = os.path.realpath(os.path.join(root, name.lstrip("/")))
    if path != root and not path.startswith(root + os.sep):
        return None
    return path if os.path.isfile(path) else None


def serve(request, name, ignore_range=False, fault=None, extra_headers=None):
    path = resolve(request, name)
    if path is None:
        request.send_reply(404, "no such file\n", content_type="text/plain")
        return
    with open(path, "rb") as f:
        data = f.read()
    size = len(data)
    ctype = mimetypes.guess_type(path)[0] or "application/octet-stream"
    headers = [("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True)),
               ("Accept-Ranges", "bytes")]
    if isinstance(extra_headers, dict):
        headers += list(extra_headers.items())
    elif extra_headers:
        headers += [tuple(h) for h in extra_headers]
    wanted = None if ignore_range else parse_range(request.headers.get("Range"), size)
    if wanted == "unsatisfiable":
        headers.append(("Content-Range", "bytes */%d" % size))
        request.send_reply(416, b"", headers, fault=fault, content_type=ctype)
    elif wanted is None:
        request.send_reply(200, data, headers, fault=fault, content_type=ctype)
    else:
        first, last = wanted
        headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
        request.send_reply(206, data[first:last + 1], headers, fault=fault, content_type=ctype)


def handle(request):
    if request.command not in ("GET", "HEAD") or resolve(request, request.url_path) is None:
        return False
    serve(request, request.url_path)
    return True
