"""A throw-away certificate authority and a server certificate for 127.0.0.1
and localhost, made with the openssl command."""

import os
import subprocess


def _run(args, cwd):
    subprocess.run(["openssl"] + args, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_test_certificates(folder):
    """Makes ca.pem, server.pem and server.key in `folder` (kept when present)."""
    os.makedirs(folder, exist_ok=True)
    cert = os.path.join(folder, "server.pem")
    key = os.path.join(folder, "server.key")
    if os.path.exists(cert) and os.path.exists(key):
        return cert, key
    _run(["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
          "-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=v7 test CA",
          "-addext", "basicConstraints=critical,CA:TRUE",
          "-addext", "keyUsage=critical,keyCertSign,cRLSign"], folder)
    _run(["req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "server.key",
          "-out", "server.csr", "-subj", "/CN=127.0.0.1"], folder)
    with open(os.path.join(folder, "server.ext"), "w", encoding="ascii") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                "basicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature\n"
                "extendedKeyUsage=serverAuth\n")
    _run(["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
          "-CAcreateserial", "-days", "2", "-out", "server.pem", "-extfile", "server.ext"], folder)
    return cert, key
