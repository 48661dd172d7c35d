#!/usr/bin/env python3
"""Draws the icons of the five promoted games of the embedded cloud tree (assets/cloud/images):
256 x 256 PNGs, a gradient in the game's colour with an emblem of its own. Standard library only."""
import math
import os
import struct
import zlib

SIZE = 256
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "cloud", "images")


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(d):  # coverage from a signed distance in pixels (antialiased edge)
    return max(0.0, min(1.0, 0.5 - d))


def orbit(x, y):
    planet = math.hypot(x - 128, y - 128) - 52
    ring = abs(math.hypot((x - 128) / 1.0, (y - 128) * 2.6) - 96) - 6
    moon = math.hypot(x - 196, y - 70) - 16
    fruit = math.hypot(x - 70, y - 190) - 12
    return min(planet, moon, fruit), ring


def tidal(x, y):
    waves = min(abs(y - (100 + 40 * i) - 12 * math.sin(x / 22 + i)) - 7 for i in range(3))
    return waves, 1e9


def peaks(x, y):
    def tri(cx, base, h, w):
        return max(y - base, abs(x - cx) * h / w - (base - y) * 0 - (h - (base - y)) )
    return min(tri(95, 200, 130, 70), tri(170, 200, 95, 60)), 1e9


def noodle(x, y):
    t = (x - 30) / 196
    if t < 0 or t > 1:
        return 1e9, 1e9
    cy = 128 + 55 * math.sin(t * math.pi * 3)
    return abs(y - cy) - 11, 1e9


def lantern(x, y):
    body = math.hypot((x - 128) / 0.8, y - 132) - 62
    cap = max(abs(x - 128) - 30, abs(y - 62) - 8)
    return min(body, cap), abs(y - 132) - 2 if abs(x - 128) < 48 else 1e9


GAMES = [
    ("orbit_orchard", "#ff8a3d", orbit),
    ("tidal_tiles", "#2bb5c9", tidal),
    ("paper_peaks", "#7bc96f", peaks),
    ("neon_noodle", "#e0457b", noodle),
    ("lantern_drift", "#f2c14e", lantern),
]


def draw(color, emblem):
    base = hex_rgb(color)
    light = mix(base, (1, 1, 1), 0.45)
    dark = mix(base, (0, 0, 0), 0.35)
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            c = mix(light, dark, (x + y) / (2 * SIZE))
            shape, detail = emblem(x, y)
            c = mix(c, (1, 1, 1), smooth(shape) * 0.95)
            c = mix(c, dark, smooth(detail) * 0.9)
            row += bytes(int(max(0, min(1, v)) * 255 + 0.5) for v in c) + b"\xff"
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, color, emblem in GAMES:
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(draw(color, emblem)))


if __name__ == "__main__":
    main()
