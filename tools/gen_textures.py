#!/usr/bin/env python3
"""Draws the interface pictures into resources/Textures/UI/<name>.png.

Deterministic and standard library only (zlib + struct write the PNG), so the committed
pictures can be remade byte for byte: python3 tools/gen_textures.py [--check]

Every shape is drawn white (or in its own fixed colours) with a one-pixel soft edge from
signed distances, so the images tint cleanly and stay smooth when scaled. Rounded panels
come with a "<name>.sprite.json" giving the nine-slice border.
"""

import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "Textures", "UI")


def png(width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a) tuples, 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def coverage(d):
    """Signed distance (negative inside) to alpha with a one-pixel soft edge."""
    return max(0.0, min(1.0, 0.5 - d))


def draw(size, shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1, sampled at pixel centres."""
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            r, g, b, a = shade(i + 0.5, j + 0.5)
            row.append(tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a)))
        rows.append(row)
    return rows


def rounded_box(x, y, cx, cy, hw, hh, radius):
    qx = abs(x - cx) - (hw - radius)
    qy = abs(y - cy) - (hh - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def ring(size=256, thickness=30):
    c = size / 2
    outer = c - 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        return (1, 1, 1, coverage(max(d - outer, (outer - thickness) - d)))

    return draw(size, shade)


def disc(size=128):
    c = size / 2

    def shade(x, y):
        return (1, 1, 1, coverage(math.hypot(x - c, y - c) - (c - 2)))

    return draw(size, shade)


def rounded(size=128, radius=48):
    c = size / 2

    def shade(x, y):
        return (1, 1, 1, coverage(rounded_box(x, y, c, c, c - 1, c - 1, radius)))

    return draw(size, shade)


def gear(size=128):
    c = size / 2

    def shade(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        # Eight square-ish teeth: the rim radius steps between two values with the angle.
        tooth = 0.5 + 0.5 * math.cos(8 * angle)
        rim = 0.34 * size + (0.10 * size) * min(1.0, max(0.0, (tooth - 0.35) * 3))
        body = r - rim
        hole = 0.15 * size - r
        return (1, 1, 1, coverage(max(body, hole)))

    return draw(size, shade)


def pause(size=128):
    def shade(x, y):
        bars = min(rounded_box(x, y, size * 0.35, size / 2, size * 0.1, size * 0.32, size * 0.05),
                   rounded_box(x, y, size * 0.65, size / 2, size * 0.1, size * 0.32, size * 0.05))
        return (1, 1, 1, coverage(bars))

    return draw(size, shade)


def coin(size=128):
    c = size / 2

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        a = coverage(r - (c - 2))
        gold, deep = (1.0, 0.82, 0.2), (0.86, 0.55, 0.05)
        inner = coverage(r - (c - 14))
        # A darker rim, a lighter face and a small highlight up left.
        col = [deep[k] + (gold[k] - deep[k]) * inner for k in range(3)]
        hl = coverage(math.hypot(x - c * 0.7, y - c * 0.7) - size * 0.12) * 0.5
        col = [v + (1 - v) * hl for v in col]
        return (col[0], col[1], col[2], a)

    return draw(size, shade)


def video(size=128):
    c = size / 2

    def shade(x, y):
        box = rounded_box(x, y, c, c, c - 4, c * 0.7, size * 0.16)
        # A play triangle cut out of the box: left edge upright, edges at 60 degrees.
        px, py = x - c + size * 0.04, y - c
        tri = max(-(px + size * 0.12), px * 0.5 + abs(py) * 0.866 - size * 0.12)
        return (1, 1, 1, coverage(max(box, -tri)))

    return draw(size, shade)


def polygon_distance(x, y, points):
    """Signed distance to a closed polygon (negative inside, even-odd rule)."""
    best = float("inf")
    inside = False
    n = len(points)
    for k in range(n):
        ax, ay = points[k]
        bx, by = points[(k + 1) % n]
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    return -best if inside else best


def shadow(size=128, radius=30, blur=16):
    """A soft rounded shadow: full inside, fading over `blur` pixels past the edge. Sliced,
    so one picture serves every button size; drawn white for tinting."""
    c = size / 2

    def shade(x, y):
        d = rounded_box(x, y, c, c, c - blur - 2, c - blur - 2, radius)
        t = max(0.0, min(1.0, 0.5 - d / (2 * blur)))
        return (1, 1, 1, t * t * (3 - 2 * t))

    return draw(size, shade)


def bullet(size=128):
    """A brass round with a copper tip, tilted, with a dark outline so it reads on any button."""
    c = size / 2
    tilt = math.radians(-35)
    cos_t, sin_t = math.cos(tilt), math.sin(tilt)
    outline = size * 0.045

    def shape(u, v):
        # Upright round around the centre, v growing downward: an oval nose, the case, a rim.
        nose = (math.hypot(u / 0.17, (v + 0.02) / 0.36) - 1) * 0.17 * size
        body = rounded_box(u * size, v * size, 0, 0.14 * size, 0.17 * size, 0.16 * size, size * 0.02)
        rim = rounded_box(u * size, v * size, 0, 0.33 * size, 0.2 * size, 0.045 * size, size * 0.02)
        return min(nose, body, rim), rim

    def shade(x, y):
        dx, dy = (x - c) / size, (y - c) / size
        u = dx * cos_t - dy * sin_t
        v = dx * sin_t + dy * cos_t
        d, rim = shape(u, v)
        a = coverage(d - outline)
        if v < -0.01:
            col = (0.93, 0.52, 0.22)  # copper nose
        elif rim < 0:
            col = (0.86, 0.58, 0.12)  # rim
        else:
            col = (1.0, 0.8, 0.26)  # brass case
        # A light stripe down the left of the round, then the outline.
        shine = coverage(abs(u + 0.08) * size - size * 0.03) * 0.55
        col = [k + (1 - k) * shine for k in col]
        edge = coverage(d)
        dark = (0.29, 0.16, 0.07)
        col = [dark[k] + (col[k] - dark[k]) * edge for k in range(3)]
        return (col[0], col[1], col[2], a)

    return draw(size, shade)


def heart(size=128):
    c = size / 2
    h = size * 0.22
    cy = c + size * 0.09

    def shade(x, y):
        # A square turned 45 degrees with two discs on its upper edges.
        u, v = (x - c + (y - cy)) / math.sqrt(2), ((y - cy) - (x - c)) / math.sqrt(2)
        square = max(abs(u), abs(v)) - h
        off = h / math.sqrt(2)
        left = math.hypot(x - (c - off), y - (cy - off)) - h
        right = math.hypot(x - (c + off), y - (cy - off)) - h
        return (1, 1, 1, coverage(min(square, left, right)))

    return draw(size, shade)


def star(size=128):
    c = size / 2
    outer, inner = c - 3, (c - 3) * 0.5
    points = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        points.append((c + r * math.cos(a), c + 4 + r * math.sin(a)))

    def shade(x, y):
        return (1, 1, 1, coverage(polygon_distance(x, y, points)))

    return draw(size, shade)


def crosshair(size=128):
    c = size / 2

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        circle = abs(r - size * 0.3) - size * 0.045
        dot = r - size * 0.07
        ticks = min(rounded_box(x, y, c, c, size * 0.035, size * 0.46, size * 0.03),
                    rounded_box(x, y, c, c, size * 0.46, size * 0.035, size * 0.03))
        ticks = max(ticks, size * 0.2 - r)  # only the ends, outside the dot
        return (1, 1, 1, coverage(min(circle, dot, ticks)))

    return draw(size, shade)


PICTURES = {
    "ring": (ring, None),
    "disc": (disc, None),
    "rounded": (rounded, 48),
    "gear": (gear, None),
    "pause": (pause, None),
    "coin": (coin, None),
    "video": (video, None),
    "shadow": (shadow, 50),
    "bullet": (bullet, None),
    "heart": (heart, None),
    "star": (star, None),
    "crosshair": (crosshair, None),
}


def build():
    files = {}
    for name, (fn, border) in PICTURES.items():
        pixels = fn()
        size = len(pixels)
        files[name + ".png"] = png(size, size, pixels)
        if border:
            meta = {"name": name, "rect": {"x": 0, "y": 0, "width": size, "height": size},
                    "border": {"x": border, "y": border, "z": border, "w": border}}
            files[name + ".sprite.json"] = (json.dumps(meta, indent=1) + "\n").encode()
    return files


def main():
    check = "--check" in sys.argv[1:]
    files = build()
    stale = []
    os.makedirs(OUT, exist_ok=True)
    for name, data in files.items():
        path = os.path.join(OUT, name)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("gen_textures.py: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
