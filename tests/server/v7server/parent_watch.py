"""Ends a stand-in when the process that started it is gone.

The test fixtures start every stand-in so that the kernel sends it SIGTERM when its parent ends;
this watch is the second line, for a parent that died in a way the kernel's signal missed: the
stand-in then goes within a second instead of holding its port and folder for good."""

import os
import threading
import time


def end_with_parent(interval=0.5):
    parent = os.getppid()

    def watch():
        while True:
            time.sleep(interval)
            if os.getppid() != parent:
                os._exit(0)

    threading.Thread(target=watch, name="parent-watch", daemon=True).start()
