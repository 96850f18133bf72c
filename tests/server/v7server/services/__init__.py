"""The services of the stand-in server, consulted in this order for every
request; the first whose handle() returns True answers it.

To add a service group: write a module here with a ``handle(request)``
function (``request`` is the core's Handler: ``url_path``, ``query``,
``params``, ``headers``, ``read_body()``, ``send_reply()``, ``state``) and put
it in SERVICES, before ``files`` (which answers every path that names a file).
"""

from . import account, control, scripted, files, upload
from . import patch, segments, publishing, signin

SERVICES = [
    control,   # /__control/...: rules, log, counts, reset
    scripted,  # replies and faults scripted by the tests
    segments,  # /seg/: large files streamed from disk, faults per byte range
    publishing,  # default.asp's publishing operations and get_author_id.asp
    account,   # default.asp (get_protocol_type, login) and get_school_group.php
    signin,    # /tree_meetingSignatureReport.action: the attendance report
    upload,    # upload.asp, get_upload_progress.asp, cancelupload.asp
    patch,     # /morvanex-idm/patch/: patch.xml and the <path>.bin files
    files,     # files of --root, with byte ranges and Last-Modified
]
