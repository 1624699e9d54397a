"""The HAProxy configuration server/README.md documents, as the tests run it:
its own lines, with the balancer's and the processes' test ports and a
faster health check (a killed process is taken out within a fraction of a
second); and the socket reading the stand-ins around it need."""

import os
import re
import shutil

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "server",
                      "README.md")


def haproxy_binary():
    return shutil.which("haproxy") or ("/usr/sbin/haproxy"
                                       if os.access("/usr/sbin/haproxy", os.X_OK) else None)


def documented_block():
    """The indented configuration after "and HAProxy ... spreads the
    connections:", its indentation removed."""
    with open(README) as f:
        text = f.read()
    after = text.split("spreads the connections:\n\n", 1)[1]
    lines = []
    for line in after.splitlines():
        if not line.startswith("    "):
            break
        lines.append(line[4:])
    return lines


def test_config(balancer_port, server_ports):
    lines = ["global", "  maxconn 4000"]
    for line in documented_block():
        if re.match(r"\s*bind ", line):
            line = "  bind 127.0.0.1:%d" % balancer_port
        elif re.match(r"\s*default-server ", line):
            line = "  default-server inter 200ms fall 1 rise 1"
        elif re.match(r"\s*server ", line):
            continue
        lines.append(line)
    lines += ["  server s%d 127.0.0.1:%d check" % (i, port) for i, port in enumerate(server_ports)]
    return "\n".join(lines) + "\n"


def read_until_closed(sock):
    data = b""
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk


def read_request(connection):
    """One whole request (head and Content-Length body), or None when the
    connection ends first."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(65536)
        if not chunk:
            return None
        data += chunk
    head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    length = 0
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length = int(value.strip())
    while len(data) - len(head) - 4 < length:
        chunk = connection.recv(65536)
        if not chunk:
            return None
        data += chunk
    return data
