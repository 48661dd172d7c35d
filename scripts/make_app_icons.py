#!/usr/bin/env python3
"""Draws the web app's icons (app/web/icons): a yellow platform with the dark hole swallowing a
white ball, on the page's night-purple gradient. icon-192.png and icon-512.png have rounded
corners; icon-maskable-512.png fills the square and keeps the drawing inside the middle 80 %
circle that launchers may cut out. Standard library only; run it again after changing it."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "app", "web", "icons")
TOP, BOTTOM = (0x2B, 0x27, 0x50), (0x1D, 0x1B, 0x2E)  # the loading screen's gradient
YELLOW, RIM, HOLE, WHITE = (0xFF, 0xC3, 0x01), (0xE0, 0x9A, 0x00), (0x0B, 0x0A, 0x14), (0xFF, 0xFF, 0xFF)


def cover(d):  # coverage from a signed distance in pixels (antialiased edge)
    return max(0.0, min(1.0, 0.5 - d))


def over(dst, src, a):
    return tuple(d + (s - d) * a for d, s in zip(dst, src))


def draw(size, maskable):
    # The drawing lives in a unit square; maskable icons shrink it into the safe circle.
    scale = size * (0.72 if maskable else 0.9)
    ox = oy = (size - scale) / 2
    corner = 0 if maskable else size * 0.22
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            t = y / (size - 1)
            c = tuple(a + (b - a) * t for a, b in zip(TOP, BOTTOM))
            u, v = (x + 0.5 - ox) / scale, (y + 0.5 - oy) / scale
            px = 1 / scale  # one pixel in drawing units
            # The platform: a wide ellipse seen from above, with a darker front edge.
            plat = (math.hypot((u - 0.5) / 0.46, (v - 0.6) / 0.30) - 1) * 0.30
            edge = (math.hypot((u - 0.5) / 0.46, (v - 0.64) / 0.30) - 1) * 0.30
            c = over(c, RIM, cover(edge / px))
            c = over(c, YELLOW, cover(plat / px))
            hole = (math.hypot((u - 0.5) / 0.22, (v - 0.6) / 0.14) - 1) * 0.14
            c = over(c, HOLE, cover(hole / px))
            # The ball, half into the hole: only its part above the hole's far edge shows whole.
            ball = math.hypot(u - 0.5, v - 0.42) - 0.12
            inside = cover(ball / px)
            below = max(0.0, min(1.0, (v - 0.6) / 0.05))
            shade = 1 - 0.35 * max(0.0, min(1.0, (u - 0.42 + v - 0.36) / 0.25))
            c = over(c, tuple(w * shade for w in WHITE), inside * (1 - below * (hole < 0)))
            alpha = 255
            if corner:
                dx = max(corner - x - 0.5, x + 0.5 - (size - corner), 0)
                dy = max(corner - y - 0.5, y + 0.5 - (size - corner), 0)
                alpha = round(255 * cover(math.hypot(dx, dy) - corner))
            row += bytes((round(c[0]), round(c[1]), round(c[2]), alpha))
        rows.append(bytes(row))
    return rows


def png(path, rows):
    size = len(rows)
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, size, maskable in (("icon-192.png", 192, False), ("icon-512.png", 512, False),
                                 ("icon-maskable-512.png", 512, True)):
        png(os.path.join(OUT, name), draw(size, maskable))
        print("wrote", name)
