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

from scenelib import ROOT, sync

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


def _mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(len(a)))


def _hex(h):
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def panel(top, bottom, size=128, radius=40, shine=True):
    """A rounded panel in its own colours: a vertical gradient, a lighter band along the
    top edge and a slightly darker lip along the bottom (how casual games draw a raised card)."""
    c = size / 2
    top, bottom = _hex(top), _hex(bottom)

    def shade(x, y):
        d = rounded_box(x, y, c, c, c - 1, c - 1, radius)
        col = _mix(top, bottom, y / size)
        if shine:
            # Upper gloss inside the shape, the lower lip in the last few pixels.
            gloss = coverage(rounded_box(x, y, c, c * 0.55, c - 8, c * 0.45, radius * 0.7)) * 0.18
            col = _mix(col, (1, 1, 1), gloss)
            lip = max(0.0, min(1.0, (y - (size - 12)) / 8))
            col = _mix(col, (0, 0, 0), 0.18 * lip)
        return (col[0], col[1], col[2], coverage(d))

    return draw(size, shade)


def outline(size=128, radius=44, thickness=9):
    """A rounded outline, white for tinting: the frame around the worn character."""
    c = size / 2

    def shade(x, y):
        d = rounded_box(x, y, c, c, c - 1, c - 1, radius)
        return (1, 1, 1, coverage(max(d, -d - thickness)))

    return draw(size, shade)


def backdrop(size=128):
    """A soft vertical sky gradient for full-screen backgrounds."""
    top, bottom = _hex("8FD3FF"), _hex("FFD6E8")

    def shade(x, y):
        col = _mix(top, bottom, y / size)
        return (col[0], col[1], col[2], 1)

    return draw(size, shade)


def back_arrow(size=128):
    """A chevron pointing left, white for tinting."""
    c = size / 2

    def seg(x, y, ax, ay, bx, by):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t)

    def shade(x, y):
        d = min(seg(x, y, c * 1.25, c * 0.45, c * 0.7, c), seg(x, y, c * 0.7, c, c * 1.25, c * 1.55))
        return (1, 1, 1, coverage(d - size * 0.09))

    return draw(size, shade)


def _ellipse(x, y, cx, cy, rx, ry):
    """Approximate signed distance to an ellipse, good enough for soft edges."""
    k = math.hypot((x - cx) / rx, (y - cy) / ry)
    return (k - 1) * min(rx, ry)


AVATARS = {
    # name: (background top, background bottom, head colour, feature)
    "Rabbit": ("FFE1EC", "FF9EC0", "FFFFFF", "rabbit"),
    "Dog": ("FFF1C9", "FFC46B", "D79A5B", "dog"),
    "Pig": ("E4F8D8", "9EDC7E", "FFB3C7", "pig"),
    "Snake": ("FFF7B8", "FFD84D", "6CCB5F", "snake"),
    "Fish": ("D6F1FF", "6EC6FF", "FF9A3C", "fish"),
    "Batman": ("D9DDF0", "8E9AC8", "3A3F58", "bat"),
    "Hulk": ("EBDDFF", "B48CFF", "5DBB4A", "hulk"),
    "Panther": ("FFE0C2", "FF9F5A", "2E2A33", "panther"),
    "Wonder": ("FFD9D9", "FF6B6B", "FFD93D", "star"),
}


def avatar(name, size=128):
    """A round character picture: a coloured disc and a simple head drawn from shapes."""
    top, bottom, head, kind = AVATARS[name]
    top, bottom, head = _hex(top), _hex(bottom), _hex(head)
    c = size / 2
    dark = (0.11, 0.11, 0.13)
    white = (1, 1, 1)

    def layers(x, y):
        """(distance, colour) from the back to the front."""
        hx, hy, hr = c, c * 1.1, size * 0.27
        out = []
        if kind == "rabbit":
            for s in (-1, 1):
                out.append((_ellipse(x, y, c + s * hr * 0.45, c * 0.5, hr * 0.25, hr * 0.75), head))
                out.append((_ellipse(x, y, c + s * hr * 0.45, c * 0.52, hr * 0.12, hr * 0.55), _hex("FFB6CB")))
        elif kind == "dog":
            for s in (-1, 1):
                out.append((_ellipse(x, y, c + s * hr * 0.95, hy + hr * 0.1, hr * 0.32, hr * 0.6), _hex("8A5A34")))
        elif kind == "pig":
            for s in (-1, 1):
                out.append((_ellipse(x, y, c + s * hr * 0.65, hy - hr * 0.85, hr * 0.28, hr * 0.32), _hex("FF8FAE")))
        elif kind == "bat":
            for s in (-1, 1):
                ex = c + s * hr * 0.55
                # Pointed ears: a narrow tall ellipse leaning outwards.
                out.append((_ellipse(x - s * (hy - y) * 0.12, y, ex, hy - hr * 0.95, hr * 0.16, hr * 0.5), head))
        elif kind == "panther":
            for s in (-1, 1):
                out.append((_ellipse(x, y, c + s * hr * 0.72, hy - hr * 0.78, hr * 0.3, hr * 0.3), head))
        elif kind == "hulk":
            pass
        if kind == "fish":
            out.append((_ellipse(x, y, c - hr * 0.15, hy, hr * 1.05, hr * 0.72), head))
            tail = max(x - (c + hr * 1.45), (c + hr * 0.7) - x, abs(y - hy) - (x - (c + hr * 0.7)) * 0.8)
            out.append((tail, head))
            out.append((_ellipse(x, y, c - hr * 0.55, hy - hr * 0.12, hr * 0.16, hr * 0.16), white))
            out.append((_ellipse(x, y, c - hr * 0.55, hy - hr * 0.1, hr * 0.08, hr * 0.08), dark))
            return out
        if kind == "star":
            ang = math.atan2(y - hy, x - c) + math.pi / 2
            r = math.hypot(x - c, y - hy)
            spike = 0.62 + 0.38 * math.cos(5 * ang) ** 2 if math.cos(5 * ang) > 0 else 0.62
            out.append((r - hr * 1.15 * spike, head))
            for s in (-1, 1):
                out.append((_ellipse(x, y, c + s * hr * 0.28, hy - hr * 0.05, hr * 0.1, hr * 0.14), dark))
            return out
        if kind == "hulk":
            out.append((rounded_box(x, y, hx, hy, hr * 0.95, hr * 0.95, hr * 0.45), head))
            out.append((rounded_box(x, y, hx, hy - hr * 0.8, hr * 0.95, hr * 0.28, hr * 0.2), _hex("2B2B2B")))
        elif kind == "snake":
            out.append((_ellipse(x, y, hx, hy, hr * 1.05, hr * 0.85), head))
            out.append((_ellipse(x, y, hx, hy + hr * 0.95, hr * 0.08, hr * 0.22), _hex("E53935")))
        else:
            out.append((_ellipse(x, y, hx, hy, hr, hr * 0.92), head))
        if kind == "bat":
            out.append((rounded_box(x, y, hx, hy + hr * 0.45, hr * 0.6, hr * 0.35, hr * 0.3), _hex("F2D0A9")))
        eye_y = hy - hr * 0.1
        for s in (-1, 1):
            ex = hx + s * hr * 0.38
            if kind in ("bat",):
                out.append((_ellipse(x, y, ex, eye_y, hr * 0.18, hr * 0.08), white))
            elif kind == "panther":
                out.append((_ellipse(x, y, ex, eye_y, hr * 0.17, hr * 0.13), _hex("FFD54F")))
                out.append((_ellipse(x, y, ex, eye_y, hr * 0.05, hr * 0.12), dark))
            else:
                out.append((_ellipse(x, y, ex, eye_y, hr * 0.11, hr * 0.13), dark))
                out.append((_ellipse(x, y, ex + hr * 0.04, eye_y - hr * 0.05, hr * 0.04, hr * 0.04), white))
        if kind == "pig":
            out.append((_ellipse(x, y, hx, hy + hr * 0.35, hr * 0.36, hr * 0.24), _hex("FF8FAE")))
            for s in (-1, 1):
                out.append((_ellipse(x, y, hx + s * hr * 0.13, hy + hr * 0.35, hr * 0.06, hr * 0.09), _hex("C2185B")))
        elif kind in ("rabbit", "dog", "panther"):
            nose = _hex("FF7AA2") if kind == "rabbit" else dark if kind == "dog" else _hex("FF8A80")
            out.append((_ellipse(x, y, hx, hy + hr * 0.28, hr * 0.13, hr * 0.09), nose))
        if kind in ("rabbit", "pig", "dog"):
            for s in (-1, 1):
                out.append((_ellipse(x, y, hx + s * hr * 0.62, hy + hr * 0.3, hr * 0.14, hr * 0.09), _hex("FF9EB5")))
        if kind == "hulk":
            out.append((rounded_box(x, y, hx, hy + hr * 0.45, hr * 0.35, hr * 0.06, hr * 0.06), _hex("1E5E1A")))
        return out

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        col = _mix(top, bottom, y / size)
        # A white rim round the disc.
        rim = coverage(r - (c - 2)) - coverage(r - (c - 8))
        for d, colour in layers(x, y):
            a = coverage(d)
            if a > 0:
                col = _mix(col, colour, a)
        col = _mix(col, white, max(0.0, rim))
        return (col[0], col[1], col[2], coverage(r - (c - 2)))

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


def trophy(size=128):
    """A cup on a stem and a two-step base, with a handle on each side."""
    s = size / 128

    def shade(x, y):
        x, y = x / s, y / s
        rim = rounded_box(x, y, 64, 28, 38, 8, 4)
        bowl = max(_ellipse(x, y, 64, 30, 36, 40), 28 - y)
        cup = min(rim, bowl)
        handles = min(max(abs(math.hypot(x - 28, y - 44) - 15) - 4.5, x - 34),
                      max(abs(math.hypot(x - 100, y - 44) - 15) - 4.5, 94 - x))
        stem = rounded_box(x, y, 64, 80, 7, 12, 2)
        base = min(rounded_box(x, y, 64, 98, 24, 7, 3), rounded_box(x, y, 64, 110, 32, 6, 3))
        return (1, 1, 1, coverage(min(cup, handles, stem, base) * s))

    return draw(size, shade)


def edge_arrow(size=128):
    """A fat arrow pointing up, white with a dark rim, for the pointer toward items off
    screen."""
    c = size / 2
    head = [(c, size * 0.08), (size * 0.9, size * 0.55), (size * 0.64, size * 0.55), (size * 0.64, size * 0.92),
            (size * 0.36, size * 0.92), (size * 0.36, size * 0.55), (size * 0.1, size * 0.55)]

    def shade(x, y):
        d = polygon_distance(x, y, head) - size * 0.03
        rim = 1.0 if d > -size * 0.055 else 0.0
        r, g, b = (0.15, 0.2, 0.35) if rim else (1, 1, 1)
        return (r, g, b, coverage(d))

    return draw(size, shade)


def hand(size=128):
    """A pointing hand seen from above (finger up), white with a dark rim, for the drag
    hint."""
    def dist(x, y):
        palm = rounded_box(x, y, size * 0.52, size * 0.7, size * 0.25, size * 0.22, size * 0.12)
        finger = rounded_box(x, y, size * 0.42, size * 0.36, size * 0.08, size * 0.26, size * 0.08)
        thumb = rounded_box(x, y, size * 0.25, size * 0.66, size * 0.08, size * 0.14, size * 0.08)
        return min(palm, finger, thumb)

    def shade(x, y):
        d = dist(x, y)
        rim = d > -size * 0.045
        r, g, b = (0.15, 0.2, 0.35) if rim else (1, 0.93, 0.86)
        return (r, g, b, coverage(d))

    return draw(size, shade)


PICTURES = {
    "ring": (ring, None),
    "disc": (disc, None),
    "rounded": (rounded, 48),
    "gear": (gear, None),
    "pause": (pause, None),
    "coin": (coin, None),
    "video": (video, None),
    "card": (lambda: panel("FFFFFF", "E9ECF7"), 40),
    "card_selected": (lambda: panel("FFF6C7", "FFD36B"), 40),
    "frame": (outline, 44),
    "state_equip": (lambda: panel("6BE38A", "2FB457"), 40),
    "state_equipped": (lambda: panel("FFC061", "FF8A2B"), 40),
    "state_buy": (lambda: panel("64C7FF", "2E8BEA"), 40),
    "backdrop": (backdrop, None),
    "back": (back_arrow, None),
    "avatar_rabbit": (lambda: avatar("Rabbit"), None),
    "avatar_dog": (lambda: avatar("Dog"), None),
    "avatar_pig": (lambda: avatar("Pig"), None),
    "avatar_snake": (lambda: avatar("Snake"), None),
    "avatar_fish": (lambda: avatar("Fish"), None),
    "avatar_batman": (lambda: avatar("Batman"), None),
    "avatar_hulk": (lambda: avatar("Hulk"), None),
    "avatar_panther": (lambda: avatar("Panther"), None),
    "avatar_wonder": (lambda: avatar("Wonder"), None),
    "wheel": (wheel, None),
    "wheel_pointer": (wheel_pointer, None),
    "spin_button": (spin_button, 48),
    "shadow": (shadow, 50),
    "bullet": (bullet, None),
    "heart": (heart, None),
    "star": (star, None),
    "crosshair": (crosshair, None),
    "trophy": (trophy, None),
    "edge_arrow": (edge_arrow, None),
    "hand": (hand, None),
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


# ---- age-rating badges ----------------------------------------------------------------
# The SDK's badge pictures, one per minimum age the platforms give (7, 8, 12, 16), the same
# for every language: resources/SDKTextures/Language/<language>/age<N>.png. A rounded tag
# in the colour stores use for the age, with the age and a plus drawn as strokes.

AGE_COLOURS = {7: ("5BD97A", "23A34A"), 8: ("5BD97A", "23A34A"), 12: ("5CB8FF", "1F78E0"),
               16: ("FFC24A", "F08A12")}
AGE_LANGUAGES = ("ChineseSimplified", "English")

# Digits as polylines on a 0..1 box (x right, y down); arcs are sampled into points.
def _arc(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * k / n))) for k in range(n + 1)]


DIGIT_STROKES = {
    "1": [[(0.25, 0.25), (0.55, 0.05), (0.55, 0.95)]],
    "2": [_arc(0.5, 0.3, 0.32, 0.25, 200, 360) + [(0.82, 0.3), (0.18, 0.95), (0.85, 0.95)]],
    "6": [_arc(0.5, 0.7, 0.32, 0.25, 0, 360, 16), _arc(0.5, 0.7, 0.32, 0.6, 180, 255, 8)],
    "7": [[(0.15, 0.05), (0.85, 0.05), (0.4, 0.95)]],
    "8": [_arc(0.5, 0.28, 0.27, 0.23, 0, 360, 16), _arc(0.5, 0.72, 0.32, 0.23, 0, 360, 16)],
    "+": [[(0.5, 0.25), (0.5, 0.75)], [(0.25, 0.5), (0.75, 0.5)]],
}


def _segment(x, y, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy or 1)))
    return math.hypot(x - ax - vx * t, y - ay - vy * t)


def age_badge(age, width=128, height=128):
    top, bottom = _hex(AGE_COLOURS[age][0]), _hex(AGE_COLOURS[age][1])
    label = str(age) + "+"
    # Glyph boxes: digits 0.5 of the height wide, the plus a little narrower, centred.
    gh = height * 0.46
    widths = [gh * (0.42 if ch == "+" else 0.55) for ch in label]
    gap = gh * 0.1
    x0 = (width - sum(widths) - gap * (len(label) - 1)) / 2
    strokes = []
    x = x0
    for ch, w in zip(label, widths):
        for line in DIGIT_STROKES[ch]:
            pts = [(x + px * w, height * 0.5 - gh / 2 + py * gh) for px, py in line]
            strokes += list(zip(pts, pts[1:]))
        x += w + gap
    thick = gh * 0.075
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            px, py = i + 0.5, j + 0.5
            d = rounded_box(px, py, width / 2, height / 2, width / 2 - 1, height / 2 - 1, width * 0.22)
            col = _mix(top, bottom, py / height)
            rim = coverage(rounded_box(px, py, width / 2, height / 2, width / 2 - 7, height / 2 - 7, width * 0.18))
            col = _mix(_mix(col, (1, 1, 1), 0.55), col, rim)
            glyph = min(_segment(px, py, a[0], a[1], b[0], b[1]) for a, b in strokes) - thick
            col = _mix(col, (1, 1, 1), coverage(glyph))
            row.append(tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in (*col, coverage(d))))
        rows.append(row)
    return rows


def age_badges():
    """Path under the tree's root -> PNG bytes."""
    out = {}
    for age in sorted(AGE_COLOURS):
        data = png(128, 128, age_badge(age))
        for language in AGE_LANGUAGES:
            out[os.path.join(ROOT, "resources", "SDKTextures", "Language", language, f"age{age}.png")] = data
    return out


if __name__ == "__main__":
    sys.exit(sync({**{os.path.join(OUT, name): data for name, data in build().items()}, **age_badges()}))
