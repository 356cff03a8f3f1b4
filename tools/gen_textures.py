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


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (1, 3, 5))


def mix(a, b, t):
    return [a[k] + (b[k] - a[k]) * t for k in range(3)]


def polygon(x, y, points):
    """Signed distance to a convex polygon, its corners clockwise on screen (y down)."""
    inside = -1e9
    outside = 0.0
    n = len(points)
    for k in range(n):
        (ax, ay), (bx, by) = points[k], points[(k + 1) % n]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        # Outward normal of an edge of a polygon wound this way in a y-down image.
        side = ((x - ax) * ey - (y - ay) * ex) / length
        inside = max(inside, side)
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (length * length)))
        if side > 0:
            outside = max(outside, math.hypot(x - (ax + ex * t), y - (ay + ey * t)))
    return outside if inside > 0 else inside


# Sector k of the wheel is centred k * 45 degrees counter-clockwise from the top; the
# prizes are labels of the scene, so the picture only has to keep the sectors there.
WHEEL_COLOURS = ["#FF5A5F", "#FFB400", "#2EC4B6", "#8E6CFF", "#FF7AA8", "#4CD964", "#FF8C42", "#2D9CFF"]


def wheel(size=512):
    c = size / 2
    colours = [hex_rgb(h) for h in WHEEL_COLOURS]
    rim_out, rim_in, face = c - 2, c - 26, c - 36
    bulbs = 16

    def shade(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        # Degrees counter-clockwise from the top, as the wheel's rotation counts them.
        phi = math.degrees(math.atan2(-dx, -dy)) % 360
        sector = int(((phi + 22.5) % 360) // 45)
        # Distance in pixels to the nearest sector edge, for the white spokes.
        edge = 22.5 - abs(((phi + 22.5) % 45) - 22.5)
        spoke = r * math.sin(math.radians(min(edge, 90)))
        col = mix(colours[sector], (1, 1, 1), 0.18 * max(0.0, 1 - r / face))
        col = mix(col, (1, 1, 1), coverage(spoke - 2.0) * coverage(-(r - 40)))
        # A gold band around the face, a deep red rim with light bulbs, a gold hub.
        band = coverage(max(r - rim_in, face - r))
        col = mix(col, hex_rgb("#FFD54A"), band)
        rim = coverage(r - rim_out) * coverage(rim_in - r)
        col = mix(col, mix(hex_rgb("#B3123A"), hex_rgb("#7A0C2E"), (r - rim_in) / (rim_out - rim_in)), rim)
        bulb_angle = (math.atan2(dy, dx) % (2 * math.pi / bulbs)) - math.pi / bulbs
        bx = (rim_in + rim_out) / 2
        bulb = coverage(math.hypot(r * math.cos(bulb_angle) - bx, r * math.sin(bulb_angle)) - 6.5)
        col = mix(col, (1.0, 0.97, 0.8), bulb)
        hub = coverage(r - 44)
        col = mix(col, mix(hex_rgb("#FFE27A"), hex_rgb("#E09A12"), min(1.0, r / 44)), hub)
        col = mix(col, (1, 1, 1), 0.6 * coverage(math.hypot(dx + 12, dy + 12) - 10))
        return (col[0], col[1], col[2], coverage(r - rim_out))

    return draw(size, shade)


def wheel_pointer(size=128):
    """A red pin pointing down, with a white edge and a gold dot."""
    s = size / 128

    def shape(x, y):
        head = math.hypot(x - 64 * s, y - 46 * s) - 36 * s
        tail = polygon(x, y, [(31 * s, 56 * s), (97 * s, 56 * s), (64 * s, 124 * s)])
        return min(head, tail)

    def shade(x, y):
        d = shape(x, y)
        col = mix((1, 1, 1), mix(hex_rgb("#FF3B47"), hex_rgb("#C2122A"), y / size), coverage(d + 6 * s))
        col = mix(col, hex_rgb("#FFD54A"), coverage(math.hypot(x - 64 * s, y - 46 * s) - 14 * s))
        return (col[0], col[1], col[2], coverage(d))

    return draw(size, shade)


def spin_button(size=128, radius=48):
    """A glossy orange button face that carries its own colour (the wheel tints it white)."""
    c = size / 2

    def shade(x, y):
        d = rounded_box(x, y, c, c, c - 1, c - 1, radius)
        col = mix(hex_rgb("#FFC93C"), hex_rgb("#FF7A00"), y / size)
        # A darker lip along the bottom and a soft light along the top.
        col = mix(col, hex_rgb("#D35400"), 1 - coverage(rounded_box(x, y, c, c - 8, c - 1, c - 9, radius)))
        col = mix(col, (1, 1, 1), 0.35 * coverage(rounded_box(x, y, c, 24, c - 14, 10, 10)))
        return (col[0], col[1], col[2], coverage(d))

    return draw(size, shade)


PICTURES = {
    "ring": (ring, None),
    "disc": (disc, None),
    "rounded": (rounded, 48),
    "gear": (gear, None),
    "pause": (pause, None),
    "coin": (coin, None),
    "video": (video, None),
    "wheel": (wheel, None),
    "wheel_pointer": (wheel_pointer, None),
    "spin_button": (spin_button, 48),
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
