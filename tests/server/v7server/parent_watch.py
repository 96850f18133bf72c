"""Ends a stand-in when the process that started it is gone.

The test fixtures start every stand-in so that the kernel sends it SIGTERM when its parent ends;
this watch is the second line, for a parent that died in a way the kernel's signal missed: the
stand-in then goes within a second instead of holding its port and folder for good."""

import os
import sys
import threading
import time


def end_with_parent(interval=0.5):
    parent = os.getppid()

    def watch():
        while True:
            time.sleep(interval)
            if os.getppid() != parent:
                # Said, for whoever reads what the stand-in wrote: an end without a word
                # looks like a crash. A standard error that went with the parent ends it too.
                try:
                    sys.stderr.write("v7server: the process that started this one (%d) is gone; "
                                     "ending\n" % parent)
                    sys.stderr.flush()
                except (OSError, ValueError):
                    pass
                os._exit(0)

    threading.Thread(target=watch, name="parent-watch", daemon=True).start()
