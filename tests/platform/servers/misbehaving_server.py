#!/usr/bin/env python3
"""A cloud database that misbehaves on purpose, on loopback. The first path segment picks the
fault: slow, stall, e500, garbage, truncated, huge, nonnumeric, overcount, empty, hugecount,
forged, and the hostile ones: deep (every node nested 100,000 levels), localfile (records whose
images name the device's own files), images (records listing many distinct 1024 x 1024 images,
served under images/) and burst (300 records: the odd ones 200 KB, the even ones within size but
with over-long fields). Writes its port to the file named on the command line and serves until
killed.

A host that is down and comes up later: GET /late-host/open answers the number of a port of
its own that refuses connections (bound, not listening); GET /late-host/up/<port> makes it
serve the same faults from then on."""
import functools
import http.server
import json
import os
import re
import socketserver
import struct
import sys
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# A real PNG of the source tree, outside any database's base.
OUTSIDE_PNG = os.path.normpath(os.path.join(HERE, "../../../assets/cloud/images/tidal_tiles.png"))
IMAGE_RECORDS = 12
IMAGES_PER_RECORD = 4
BURST_RECORDS = 300

RECORD = {"m_Name": "Loop Lagoon", "m_Color": "#2bb5c9", "m_Description": "A record served by the test server.",
          "m_AndroidUrl": "https://example.org/store/loop", "m_PackageID": "org.example.loop",
          "m_ImageUrls": "", "m_ChanceWeight": 1}


@functools.lru_cache(maxsize=64)
def png(name, side=1024):
    """A distinct side x side RGBA picture: a colour of its own, so no two names share a file."""
    h = zlib.crc32(name.encode())
    row = b"\0" + bytes([h & 255, (h >> 8) & 255, (h >> 16) & 255, 255]) * side
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * side, 6))
            + chunk(b"IEND", b""))


def hostile_value(fault, path):
    """The JSON text of a node under a hostile fault, or None when the fault is not one."""
    if fault == "deep":
        return "[" * 100000 + "]" * 100000
    if fault == "localfile":
        images = {"native1": "file:///etc/passwd", "native2": "file:///dev/zero", "native3": "file://" + OUTSIDE_PNG}
        counts = {"addtype/native": "3", "addtype/numofads": "3", "adconfig/glimvat": "30"}
        if path in counts:
            return counts[path]
        if path in images:
            return json.dumps(dict(RECORD, m_Name="Local " + path[6:], m_ImageUrls=images[path]))
        return "null"
    if fault == "images":
        n = str(IMAGE_RECORDS)
        counts = {"addtype/native": n, "addtype/numofads": n, "adconfig/glimvat": "30"}
        if path in counts:
            return counts[path]
        if path[6:].isdigit() and path.startswith("native") and 1 <= int(path[6:]) <= IMAGE_RECORDS:
            urls = ",".join("images/r%s-%d.png" % (path[6:], k) for k in range(IMAGES_PER_RECORD))
            return json.dumps(dict(RECORD, m_Name="Picture " + path[6:], m_ImageUrls=urls))
        return "null"
    if fault == "burst":
        n = str(BURST_RECORDS)
        counts = {"addtype/native": n, "addtype/numofads": n, "adconfig/glimvat": "30"}
        if path in counts:
            return counts[path]
        if path[6:].isdigit() and path.startswith("native") and 1 <= int(path[6:]) <= BURST_RECORDS:
            i = int(path[6:])
            if i % 2:
                return json.dumps(dict(RECORD, m_Name="Bulky %d" % i, m_Description="x" * 200000))
            return json.dumps(dict(RECORD, m_Name="Long %d " % i + "n" * 1000, m_Description="d" * 5000,
                                   m_AndroidUrl="https://example.org/" + "u" * 3000, m_Color="#" + "f" * 100))
        return "null"
    return None


def value_for(fault, path):
    """The JSON text a node holds under a fault, or None for a missing node."""
    hostile = hostile_value(fault, path)
    if hostile is not None:
        return hostile
    if fault == "nonnumeric":
        return {"addtype/native": '"five"', "addtype/numofads": '"3x"', "adconfig/glimvat": '12.5'}.get(path, "null")
    if fault == "overcount":
        counts = {"addtype/native": "9", "addtype/numofads": "9", "adconfig/glimvat": "30"}
        if path in counts:
            return counts[path]
        if path in ("native1", "native2", "native3"):
            return json.dumps(dict(RECORD, m_Name="Node " + path[6:]))
        return "null"
    if fault == "hugecount":
        # A million nodes, a million offered: every node holds a record.
        counts = {"addtype/native": "1000000", "addtype/numofads": "1000000", "adconfig/glimvat": "30"}
        if path in counts:
            return counts[path]
        if re.fullmatch(r"native[1-9][0-9]*", path):
            return json.dumps(dict(RECORD, m_Name="Node " + path[6:]))
        return "null"
    if fault == "forged":
        # A name that would clear a terminal, colour it and forge a log line of its own.
        counts = {"addtype/native": "1", "addtype/numofads": "1", "adconfig/glimvat": "30"}
        forged = dict(RECORD, m_Name="\u001b[2J\u001b[31mRED\nwarning: forged line")
        return counts.get(path, json.dumps(forged) if path == "native1" else "null")
    if fault == "late":
        counts = {"addtype/native": "2", "addtype/numofads": "2", "adconfig/glimvat": "20"}
        if path in counts:
            return counts[path]
        if path in ("native1", "native2"):
            return json.dumps(dict(RECORD, m_Name="Late " + path[6:]))
        return "null"
    if fault == "empty":
        counts = {"addtype/native": "3", "addtype/numofads": "3", "adconfig/glimvat": "30"}
        return counts.get(path, {"native1": "{}", "native2": '""', "native3": json.dumps(RECORD)}.get(path, "null"))
    counts = {"addtype/native": "2", "addtype/numofads": "2", "adconfig/glimvat": "20"}
    if path in counts:
        return counts[path]
    if path in ("native1", "native2"):
        return json.dumps(dict(RECORD, m_Name="Slow " + path[6:]))
    return "null"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, length=None, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        if self.path.startswith("/late-host/"):
            return self.late(self.path[len("/late-host/"):])
        parts = self.path.lstrip("/").split("/", 1)
        fault = parts[0]
        node = parts[1][:-5] if len(parts) > 1 and parts[1].endswith(".json") else ""
        try:
            if fault == "stall":
                time.sleep(120)  # never answers within any client's time-out
                return
            if fault == "slow":
                time.sleep(1.0)
            if node == "" and len(parts) > 1 and parts[1].startswith("images/"):
                return self.send(200, png(self.path), content_type="image/png")
            if fault == "e500":
                return self.send(500, b'{"error": "internal"}')
            if fault == "garbage":
                return self.send(200, b"<html>}{ not json")
            if fault == "truncated":
                self.send(200, b'{"m_Name": "cut', length=400)
                self.close_connection = True
                return
            if fault == "huge":
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                chunk = b"[" + b"1," * 32768
                for _ in range(160):  # about 10 MiB, never closed properly
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                return
            self.send(200, value_for(fault, node).encode())
        except (BrokenPipeError, ConnectionResetError):
            pass


    def late(self, command):
        if command == "open":
            server = Server(("127.0.0.1", 0), Handler, bind_and_activate=False)
            server.server_bind()  # bound, not listening: a connection is refused
            port = server.server_address[1]
            with LATE_LOCK:
                LATE[port] = server
            return self.send(200, str(port).encode())
        match = re.fullmatch(r"up/([0-9]+)", command)
        with LATE_LOCK:
            server = LATE.pop(int(match.group(1)), None) if match else None
        if server is None:
            return self.send(404, b"null")
        server.server_activate()
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return self.send(200, b"true")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256  # many tests connect at once


LATE = {}
LATE_LOCK = threading.Lock()


def main():
    server = Server(("127.0.0.1", 0), Handler)
    with open(sys.argv[1], "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
