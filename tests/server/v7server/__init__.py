"""Stand-in for the organisation's server, for the suite's tests.

Run as ``python3 -m v7server --root FOLDER`` with ``tests/server`` on the
module path; it prints ``PORT <n>`` once it listens on 127.0.0.1.
"""
