#!/usr/bin/env python3
"""Writes the collectible templates and the 50 level templates of the collection round.

Deterministic: level N is drawn from random.Random(N), so running this again gives the
same files byte for byte. Run from anywhere:

    python3 tools/levelgen.py            # writes resources/Prefabs/Items and resources/Levels
    python3 tools/levelgen.py --check    # exits 1 if the committed files differ

How the levels grow with their number:
- more items (40 on the first level, 210 on the 50th), in more clusters, spread
  over a wider area;
- more kinds of cluster: grids, rows, rings and piles first, then spirals, pyramids and
  mixed blocks;
- a larger share of big items (damage 2) among the small ones (damage 1);
- props a little larger (up to 1.2 x on the 50th), so that the hole's growth counts;
- a theme every ten levels (orchard, street, park, town, beach): its ground, its fence
  and the props that dress the seven kinds of item. Each prop is one of the engine's
  primitives carrying the collider and the level's colour, with details on it. An upright
  prop stands on a flat base and a ball soon stops rolling, so that what is not caught
  stays in its cluster instead of ending up at the fence.
The boss of a level gets 0.8 x the level's total damage, so a battle in which most of
the collected rounds hit is won. Every cluster keeps clear of the player's start.
"""

import math
import os
import random
import sys

from scenelib import ROOT, dump, sync

RES = os.path.join(ROOT, "resources")
LEVELS = 50

# The seven kinds of item the rules know: name: (weapon, damage, mass). Every theme dresses
# each kind as one of its props, so a level's counts, rounds and damage do not depend on
# how it looks.
# The footprint is the least room a kind is laid out with; a larger prop takes its own.
KINDS = {
    "Crate": ("SmallBullet", 1, 1.0, 0.42),
    "Ball": ("SmallBullet", 1, 1.0, 0.44),
    "Gem": ("SmallBullet", 1, 0.8, 0.46),
    "Can": ("SmallBullet", 1, 0.8, 0.32),
    "BigCrate": ("BigBullet", 2, 2.0, 0.7),
    "Barrel": ("BigBullet", 2, 2.0, 0.6),
    "BigBall": ("BigBullet", 2, 2.0, 0.72),
}
SMALL = ["Crate", "Ball", "Gem", "Can"]
BIG = ["BigCrate", "Barrel", "BigBall"]

WOOD, DARK_WOOD, LEAF, DARK_LEAF = "#C98B52FF", "#8A5A34FF", "#5CC25AFF", "#2F8F46FF"
WHITE, TYRE, GLASS, STONE = "#FFFFFFFF", "#2B2D38FF", "#A9DDF7FF", "#9AA3B5FF"

# A prop: its body (the mesh that carries the collider and the level's colour), the
# colours the level picks from for the body, and details on it. Sizes and places are in
# world units at size 1, from the body's centre; a detail is (mesh, centre, size, colour),
# or with "x90" last, a cylinder lying along z (wheels).
PROPS = {
    "FruitCrate": ("Cube", [0.42, 0.32, 0.42], [WOOD, "#D9A066FF"], [
        ("Cube", [0, 0.05, 0.21], [0.44, 0.06, 0.02], DARK_WOOD),
        ("Cube", [0, 0.05, -0.21], [0.44, 0.06, 0.02], DARK_WOOD),
        ("Sphere", [-0.1, 0.18, 0.06], [0.16, 0.16, 0.16], "#E8413CFF"),
        ("Sphere", [0.09, 0.19, -0.05], [0.16, 0.16, 0.16], "#FFB627FF"),
        ("Sphere", [0.08, 0.17, 0.11], [0.15, 0.15, 0.15], "#7BD34FFF")]),
    "Gift": ("Cube", [0.4, 0.36, 0.4], ["#FF5E7EFF", "#4CB8FFFF", "#9B6CFFFF", "#FFB627FF"], [
        ("Cube", [0, 0, 0], [0.42, 0.37, 0.08], WHITE),
        ("Cube", [0, 0, 0], [0.08, 0.37, 0.42], WHITE),
        ("Sphere", [-0.06, 0.21, 0], [0.12, 0.08, 0.1], WHITE),
        ("Sphere", [0.06, 0.21, 0], [0.12, 0.08, 0.1], WHITE)]),
    "Parcel": ("Cube", [0.46, 0.32, 0.38], ["#D9A066FF", "#C98B52FF"], [
        ("Cube", [0, 0.005, 0], [0.47, 0.325, 0.07], "#F2D39BFF"),
        ("Cube", [0.12, 0.162, 0.1], [0.12, 0.01, 0.09], WHITE)]),
    "Sandcastle": ("Cube", [0.44, 0.24, 0.44], ["#F0CF8CFF", "#E8C07AFF"], [
        ("Cylinder", [-0.16, 0.2, -0.16], [0.13, 0.2, 0.13], "#F4D898FF"),
        ("Cylinder", [0.16, 0.2, -0.16], [0.13, 0.2, 0.13], "#F4D898FF"),
        ("Cylinder", [-0.16, 0.2, 0.16], [0.13, 0.2, 0.13], "#F4D898FF"),
        ("Cylinder", [0.16, 0.2, 0.16], [0.13, 0.2, 0.13], "#F4D898FF"),
        ("Cube", [0, 0.2, 0], [0.18, 0.16, 0.18], "#F4D898FF"),
        ("Cube", [0, 0.32, 0], [0.02, 0.1, 0.02], DARK_WOOD),
        ("Cube", [0.04, 0.35, 0], [0.07, 0.04, 0.01], "#FF4D4DFF")]),
    "Apple": ("Sphere", [0.42, 0.4, 0.42], ["#E8413CFF", "#7BD34FFF", "#FFC83DFF"], [
        ("Cylinder", [0, 0.23, 0], [0.035, 0.09, 0.035], DARK_WOOD),
        ("Sphere", [0.06, 0.25, 0], [0.1, 0.03, 0.06], LEAF)]),
    "Ball": ("Sphere", [0.44, 0.44, 0.44], ["#FF5E5BFF", "#3A86FFFF", "#FFBE0BFF", "#06D6A0FF"], [
        ("Cylinder", [0, 0, 0], [0.45, 0.05, 0.45], WHITE)]),
    "BeachBall": ("Sphere", [0.44, 0.44, 0.44], ["#FF4D6DFF", "#3A86FFFF", "#FFD23FFF"], [
        ("Cylinder", [0, 0, 0], [0.45, 0.08, 0.45], WHITE),
        ("Sphere", [0, 0.005, 0], [0.1, 0.45, 0.45], "#FFD23FFF"),
        ("Sphere", [0, 0.2, 0], [0.1, 0.06, 0.1], WHITE)]),
    "Cone": ("Cylinder", [0.2, 0.18, 0.2], ["#FF8C1AFF", "#FF7A00FF"], [
        ("Cube", [0, -0.075, 0], [0.34, 0.03, 0.34], "#E96B00FF"),
        ("Cylinder", [0, 0.0, 0], [0.205, 0.04, 0.205], WHITE),
        ("Cylinder", [0, 0.14, 0], [0.13, 0.1, 0.13], "#FF8C1AFF"),
        ("Cylinder", [0, 0.15, 0], [0.135, 0.035, 0.135], WHITE),
        ("Cylinder", [0, 0.22, 0], [0.07, 0.06, 0.07], "#FF8C1AFF")]),
    "Juice": ("Cylinder", [0.28, 0.42, 0.28], ["#FF9F1CFF", "#E71D36FF", "#2EC4B6FF", "#7BD34FFF"], [
        ("Cylinder", [0, 0.0, 0], [0.285, 0.16, 0.285], WHITE),
        ("Cylinder", [0, 0.215, 0], [0.2, 0.02, 0.2], STONE),
        ("Cylinder", [0.05, 0.29, 0], [0.03, 0.16, 0.03], "#FF4D6DFF")]),
    "Hydrant": ("Cylinder", [0.24, 0.4, 0.24], ["#E63946FF", "#FFC43DFF"], [
        ("Sphere", [0, 0.2, 0], [0.24, 0.2, 0.24], "#C1272DFF"),
        ("Cylinder", [0, -0.17, 0], [0.3, 0.06, 0.3], "#C1272DFF"),
        ("Cylinder", [0, 0.05, 0], [0.1, 0.08, 0.36], "#C1272DFF", "x90"),
        ("Cylinder", [0, 0.3, 0], [0.05, 0.05, 0.05], "#C1272DFF")]),
    "Bucket": ("Cylinder", [0.3, 0.3, 0.3], ["#FF4D6DFF", "#3A86FFFF", "#FFD23FFF", "#06D6A0FF"], [
        ("Cylinder", [0, 0.14, 0], [0.32, 0.03, 0.32], WHITE),
        ("Cylinder", [0, 0.152, 0], [0.24, 0.01, 0.24], "#F0CF8CFF"),
        ("Cube", [0, 0.22, 0], [0.3, 0.02, 0.02], STONE)]),
    "HayBale": ("Cube", [0.7, 0.5, 0.56], ["#F2C94CFF", "#E9B949FF"], [
        ("Cube", [-0.18, 0, 0], [0.05, 0.51, 0.57], "#B7862BFF"),
        ("Cube", [0.18, 0, 0], [0.05, 0.51, 0.57], "#B7862BFF")]),
    "Car": ("Cube", [0.98, 0.3, 0.52], ["#E63946FF", "#3A86FFFF", "#FFBE0BFF", "#06D6A0FF", "#8338ECFF"], [
        ("Cube", [-0.05, 0.25, 0], [0.52, 0.22, 0.48], GLASS),
        ("Cube", [-0.05, 0.37, 0], [0.5, 0.03, 0.46], WHITE),
        ("Cylinder", [-0.3, -0.12, 0.25], [0.24, 0.24, 0.08], TYRE, "x90"),
        ("Cylinder", [0.3, -0.12, 0.25], [0.24, 0.24, 0.08], TYRE, "x90"),
        ("Cylinder", [-0.3, -0.12, -0.25], [0.24, 0.24, 0.08], TYRE, "x90"),
        ("Cylinder", [0.3, -0.12, -0.25], [0.24, 0.24, 0.08], TYRE, "x90"),
        ("Cube", [0.495, 0.02, 0.16], [0.02, 0.06, 0.1], "#FFF3B0FF"),
        ("Cube", [0.495, 0.02, -0.16], [0.02, 0.06, 0.1], "#FFF3B0FF")]),
    "Bench": ("Cube", [0.96, 0.08, 0.36], [WOOD, "#5BC0EBFF", "#E76F51FF"], [
        ("Cube", [0, 0.22, -0.16], [0.96, 0.2, 0.05], WOOD),
        ("Cube", [-0.4, -0.15, 0], [0.06, 0.22, 0.3], TYRE),
        ("Cube", [0.4, -0.15, 0], [0.06, 0.22, 0.3], TYRE)]),
    "House": ("Cube", [0.8, 0.56, 0.7], ["#FFF1D6FF", "#F6C9D8FF", "#B8DEF2FF", "#D7F5C9FF"], [
        ("Cube", [0, 0.35, 0], [0.9, 0.14, 0.8], "#D9534FFF"),
        ("Cube", [0, 0.47, 0], [0.66, 0.1, 0.6], "#C0433FFF"),
        ("Cube", [0.22, 0.53, 0.1], [0.1, 0.18, 0.1], "#8A5A34FF"),
        ("Cube", [0.16, -0.12, 0.351], [0.16, 0.3, 0.01], DARK_WOOD),
        ("Cube", [-0.18, 0.06, 0.351], [0.18, 0.16, 0.01], GLASS),
        ("Cube", [0.401, 0.06, 0], [0.01, 0.16, 0.2], GLASS)]),
    "Barrel": ("Cylinder", [0.56, 0.84, 0.56], ["#B5651DFF", "#A0522DFF"], [
        ("Cylinder", [0, 0.26, 0], [0.575, 0.06, 0.575], STONE),
        ("Cylinder", [0, -0.26, 0], [0.575, 0.06, 0.575], STONE),
        ("Cylinder", [0, 0.425, 0], [0.46, 0.01, 0.46], DARK_WOOD)]),
    "Bin": ("Cylinder", [0.5, 0.72, 0.5], ["#2A9D8FFF", "#3A86FFFF", "#6C757DFF"], [
        ("Cylinder", [0, 0.385, 0], [0.56, 0.05, 0.56], "#264653FF"),
        ("Cube", [0, 0.44, 0], [0.2, 0.04, 0.05], "#264653FF"),
        ("Cylinder", [0, 0.1, 0], [0.505, 0.06, 0.505], WHITE)]),
    "Tree": ("Cylinder", [0.26, 0.5, 0.26], [DARK_WOOD, "#7A4A2AFF"], [
        ("Sphere", [0, 0.52, 0], [0.8, 0.7, 0.8], LEAF),
        ("Sphere", [0.18, 0.78, 0.08], [0.5, 0.45, 0.5], "#74D46BFF"),
        ("Sphere", [-0.16, 0.72, -0.1], [0.46, 0.42, 0.46], DARK_LEAF)]),
    "Palm": ("Cylinder", [0.24, 0.52, 0.24], ["#B07A4AFF", "#A36B3CFF"], [
        ("Cube", [0.22, 0.28, 0], [0.46, 0.05, 0.16], LEAF),
        ("Cube", [-0.22, 0.28, 0], [0.46, 0.05, 0.16], DARK_LEAF),
        ("Cube", [0, 0.3, 0.22], [0.16, 0.05, 0.46], DARK_LEAF),
        ("Cube", [0, 0.3, -0.22], [0.16, 0.05, 0.46], LEAF),
        ("Sphere", [0.05, 0.24, 0.05], [0.12, 0.12, 0.12], "#6B4226FF")]),
    "Melon": ("Sphere", [0.72, 0.64, 0.72], ["#3F9B3AFF", "#2F8F46FF"], [
        ("Sphere", [0, 0, 0], [0.1, 0.65, 0.73], "#8BD46AFF"),
        ("Sphere", [0, 0, 0], [0.73, 0.65, 0.1], "#8BD46AFF"),
        ("Cylinder", [0, 0.33, 0], [0.05, 0.06, 0.05], DARK_WOOD)]),
    "Bush": ("Sphere", [0.74, 0.62, 0.74], [LEAF, "#4CAF50FF", "#6BCB77FF"], [
        ("Sphere", [0.24, 0.12, 0.1], [0.44, 0.4, 0.44], "#74D46BFF"),
        ("Sphere", [-0.22, 0.1, -0.12], [0.42, 0.38, 0.42], DARK_LEAF),
        ("Sphere", [0.1, 0.22, 0.2], [0.1, 0.1, 0.1], "#FF6B8BFF"),
        ("Sphere", [-0.14, 0.25, 0.12], [0.09, 0.09, 0.09], "#FFE066FF")]),
    "Boulder": ("Sphere", [0.76, 0.58, 0.7], [STONE, "#8C93A3FF", "#B0B7C6FF"], [
        ("Sphere", [0.28, -0.14, 0.18], [0.34, 0.28, 0.32], "#7F8797FF"),
        ("Sphere", [-0.3, -0.16, -0.12], [0.28, 0.24, 0.28], "#A7AEBDFF")]),
}

# A theme per ten levels: the props that dress the seven kinds, the ground, the fence.
THEMES = [
    ("Orchard", {"Crate": "FruitCrate", "Ball": "Apple", "Gem": "Gift", "Can": "Juice",
                 "BigCrate": "HayBale", "Barrel": "Barrel", "BigBall": "Melon"}, "#BFE8A0FF", "#FFFFFFFF"),
    ("Street", {"Crate": "Parcel", "Ball": "Ball", "Gem": "Cone", "Can": "Hydrant",
                "BigCrate": "Car", "Barrel": "Bin", "BigBall": "Bush"}, "#D3DAE4FF", "#FFC43DFF"),
    ("Park", {"Crate": "FruitCrate", "Ball": "Ball", "Gem": "Gift", "Can": "Juice",
              "BigCrate": "Bench", "Barrel": "Tree", "BigBall": "Bush"}, "#A8DC8CFF", "#A0683FFF"),
    ("Town", {"Crate": "Parcel", "Ball": "Ball", "Gem": "Cone", "Can": "Hydrant",
              "BigCrate": "House", "Barrel": "Tree", "BigBall": "Bush"}, "#F2C6A0FF", "#8E99ACFF"),
    ("Beach", {"Crate": "Sandcastle", "Ball": "BeachBall", "Gem": "Cone", "Can": "Bucket",
               "BigCrate": "Car", "Barrel": "Palm", "BigBall": "Boulder"}, "#F5E3B5FF", "#5BC0EBFF"),
]
UNIT = {"Cube": [1, 1, 1], "Sphere": [1, 1, 1], "Cylinder": [1, 2, 1]}
# An upright prop stands on a flat base: a capsule on its rounded end topples at the first
# touch and rolls on its side across the arena to the fence, where a small hole at the
# arena's edge can hardly catch it.
COLLIDERS = {"Cube": ("BoxCollider", {}), "Sphere": ("SphereCollider", {}),
             "Cylinder": ("BoxCollider", {"size": [1, 2, 1]})}
# What a prop that can roll (a ball) loses of its spin a second: one knocked by its
# neighbours or by a catch next to it comes to rest within its cluster.
ROLL_DRAG = {"Sphere": 4.0}
CLEAR_START = 2.6  # no item this close to where the player starts
GROWTH = 0.2  # the last level's props are this much larger than the first's


def r3(v):
    return round(v, 4)


def detail_object(index, detail, body):
    mesh, centre, size, colour = detail[:4]
    lying = len(detail) > 4 and detail[4] == "x90"
    unit = UNIT[mesh]
    pos = [r3(centre[i] / body[i]) for i in range(3)]
    if lying:
        # Turned a quarter about x, the mesh's y axis runs along z and its z along y.
        scale = [size[0] / (unit[0] * body[0]), size[2] / (unit[1] * body[2]), size[1] / (unit[2] * body[1])]
        euler = [90, 0, 0]
    else:
        scale = [size[i] / (unit[i] * body[i]) for i in range(3)]
        euler = None
    transform = {"localPosition": pos, "localScale": [r3(v) for v in scale]}
    if euler:
        transform["localEulerAngles"] = euler
    return {"name": "Detail%d" % index, "transform": transform,
            "components": [{"type": "MeshFilter", "fields": {"mesh": mesh}},
                           {"type": "MeshRenderer", "fields": {"color": colour, "castShadows": False}}]}


def prop_dims(prop):
    return PROPS[prop][1]


def item_template(prop, kind):
    weapon, damage, mass, _ = KINDS[kind]
    mesh, dims, colours, details = PROPS[prop]
    unit = UNIT[mesh]
    collider, cfields = COLLIDERS[mesh]
    if mesh == "Sphere":
        # A sphere collider is as wide as the body's widest side. A ball flatter than that
        # (a melon, a boulder) set down by its height would start inside the ground and
        # jump out of it, scattering its neighbours: its collider is as tall as it is.
        cfields = {"radius": r3(0.5 * dims[1] / max(dims))}
    return {
        "objects": [{
            "name": prop,
            "tag": "weapons",
            "layer": "Collectible",
            "transform": {"localScale": [r3(dims[i] / unit[i]) for i in range(3)]},
            "components": [
                {"type": "MeshFilter", "fields": {"mesh": mesh}},
                {"type": "MeshRenderer", "fields": {"color": colours[0], "castShadows": True}},
                {"type": collider, "fields": dict(cfields)} if cfields else {"type": collider},
                {"type": "Rigidbody", "fields": {"mass": mass, "drag": 0.05, "angularDrag": ROLL_DRAG.get(mesh, 0.5)}},
                {"type": "Collectible", "fields": {"WeaponName": weapon, "damage": damage}},
            ],
            "children": [detail_object(i, d, dims) for i, d in enumerate(details)],
        }]
    }


class Level:
    def __init__(self, number):
        self.n = number
        self.rng = random.Random(number)
        self.entries = []
        self.theme = THEMES[(number - 1) // 10 % len(THEMES)]
        t = (number - 1) / (LEVELS - 1)
        self.t = t
        self.size = 1 + GROWTH * t
        self.big_share = 0.18 + 0.27 * t

    def prop(self, kind):
        return self.theme[1][kind]

    def dims(self, kind):
        return [d * self.size for d in prop_dims(self.prop(kind))]

    def half(self, kind):
        return self.dims(kind)[1] / 2

    def footprint(self, kind):
        d = prop_dims(self.prop(kind))
        return max(KINDS[kind][3], d[0], d[2]) * self.size

    def kind(self, prefer=None):
        if prefer:
            return prefer
        if self.rng.random() < self.big_share:
            return self.rng.choice(BIG)
        return self.rng.choice(SMALL)

    def put(self, name, x, z, y=None, yaw=None):
        if y is None:
            y = self.half(name) + 0.005
        if yaw is None:
            yaw = self.rng.choice([0, 15, 30, 45, 60, 75])
        prop = self.prop(name)
        mesh, dims, colours, _ = PROPS[prop]
        # One draw from five whatever the prop's colours, so that the levels' later draws
        # (and so their kinds and places) do not depend on how many colours a prop has.
        colour = colours[self.rng.randrange(5) % len(colours)]
        scale = [round(dims[i] / UNIT[mesh][i] * self.size, 4) for i in range(3)]
        self.entries.append({
            "template": "Prefabs/Items/" + prop,
            "transform": {"localPosition": [round(x, 3), round(y, 3), round(z, 3)],
                          "localEulerAngles": [0, yaw, 0], "localScale": scale},
            "components": [{"type": "MeshRenderer", "fields": {"color": colour}}],
        })

    # Cluster shapes. Each takes a centre and an item budget and returns what it used.
    def grid(self, cx, cz, budget):
        name = self.kind()
        step = self.footprint(name) + 0.14
        side = max(2, int(math.sqrt(budget)))
        cols, rows = side, max(1, budget // side)
        for i in range(cols):
            for j in range(rows):
                self.put(name, cx + (i - (cols - 1) / 2) * step, cz + (j - (rows - 1) / 2) * step, yaw=0)
        return cols * rows

    def row(self, cx, cz, budget):
        # A long row folds into parallel lines that stay within the cluster's reach: a
        # single line of twenty props would run through its neighbours and leave its ends
        # as lone stragglers far across the arena.
        angle = self.rng.uniform(0, math.pi)
        step = 0.82 * self.size
        per_line = max(1, min(budget, int(2 * cluster_extent(budget) / step) + 1))
        lines = -(-budget // per_line)
        gap = 1.3 * self.size
        ux, uz = math.cos(angle), math.sin(angle)
        used = 0
        for i in range(budget):
            name = self.kind()
            line, j = divmod(i, per_line)
            count = min(per_line, budget - line * per_line)
            d = (j - (count - 1) / 2) * step
            off = (line - (lines - 1) / 2) * gap
            self.put(name, cx + ux * d - uz * off, cz + uz * d + ux * off)
            used += 1
        return used

    def ring(self, cx, cz, budget):
        name = self.kind()
        step = self.footprint(name) + 0.2
        radius = max(1.0, budget * step / (2 * math.pi))
        # A ring too wide for the cluster's reach becomes rings inside one another.
        rings = [(radius, budget)]
        if radius > cluster_extent(budget):
            rings, left, r = [], budget, cluster_extent(budget)
            while left > 0:
                count = left if r - step < 1.0 else min(left, max(1, int(2 * math.pi * r / step)))
                rings.append((r, count))
                left -= count
                r -= step
        for radius, count in rings:
            for i in range(count):
                a = 2 * math.pi * i / count
                self.put(name, cx + math.cos(a) * radius, cz + math.sin(a) * radius, yaw=int(math.degrees(-a)) % 90)
        return budget

    def pile(self, cx, cz, budget):
        # Scattered within a disc, kept apart so that nothing starts inside another.
        placed = []
        radius = 0.55 * math.sqrt(budget) + 0.4
        tries = 0
        while len(placed) < budget and tries < budget * 60:
            tries += 1
            name = self.kind()
            r = radius * math.sqrt(self.rng.random())
            a = self.rng.uniform(0, 2 * math.pi)
            x, z = cx + r * math.cos(a), cz + r * math.sin(a)
            size = self.footprint(name) * 0.75
            if all((x - px) ** 2 + (z - pz) ** 2 > (size + ps + 0.05) ** 2 for px, pz, ps in placed):
                placed.append((x, z, size))
                self.put(name, x, z)
        return len(placed)

    def spiral(self, cx, cz, budget):
        name = self.kind()
        step = self.footprint(name) + 0.22
        a, r = 0.0, 0.5
        for _ in range(budget):
            self.put(name, cx + r * math.cos(a), cz + r * math.sin(a))
            a += step / max(r, 0.5)
            r += 0.11 * step / max(r, 0.5) * 2
        return budget

    def pyramid(self, cx, cz, budget):
        # Crates stacked in layers, each layer resting on the one below.
        name = self.rng.choice(["Crate", "BigCrate"])
        dx, dy, dz = self.dims(name)
        size = max(dx, dz)
        step = size + 0.01
        base = 2
        while sum(k * k for k in range(1, base + 2)) <= budget and base < 5:
            base += 1
        used = 0
        for level in range(base):
            k = base - level
            y = dy / 2 + 0.005 + level * (dy + 0.005)
            for i in range(k):
                for j in range(k):
                    self.put(name, cx + (i - (k - 1) / 2) * step, cz + (j - (k - 1) / 2) * step, y=y, yaw=0)
                    used += 1
        return used

    def mixed(self, cx, cz, budget):
        # Rows of alternating small and big items.
        side = max(2, int(math.sqrt(budget)))
        used = 0
        for i in range(side):
            for j in range(max(1, budget // side)):
                name = self.rng.choice(BIG) if (i + j) % 3 == 0 else self.rng.choice(SMALL)
                gap = 0.86 * self.size
                self.put(name, cx + (i - (side - 1) / 2) * gap, cz + (j - (budget // side - 1) / 2) * gap)
                used += 1
        return used

    def build(self):
        n, t, rng = self.n, self.t, self.rng
        total = int(round(40 + 170 * t ** 1.1))
        shapes = ["grid", "row", "ring", "pile"]
        if n >= 8:
            shapes.append("spiral")
        if n >= 15:
            shapes.append("pyramid")
        if n >= 22:
            shapes.append("mixed")
        clusters = 2 + int(round(7 * t)) + rng.randint(0, 1)
        spread = 5.5 + 7.5 * t  # how far from the start the clusters reach
        budgets = self.split(total, clusters)
        centres = []
        for budget in budgets:
            extent = cluster_extent(budget)
            for _ in range(400):
                r = rng.uniform(CLEAR_START + extent, max(CLEAR_START + extent + 0.5, spread))
                a = rng.uniform(0, 2 * math.pi)
                x, z = r * math.cos(a), r * math.sin(a)
                if all(math.hypot(x - ox, z - oz) > extent + oe + 0.6 for ox, oz, oe in centres):
                    break
                spread += 0.05
            centres.append((x, z, extent))
            shape = rng.choice(shapes)
            getattr(self, shape)(x, z, budget)
        self.entries = [e for e in self.entries if self.clear_of_start(e)]
        return total

    def split(self, total, parts):
        weights = [self.rng.uniform(0.6, 1.4) for _ in range(parts)]
        s = sum(weights)
        budgets = [max(6, int(total * w / s)) for w in weights]
        budgets[0] += total - sum(budgets)
        return budgets

    @staticmethod
    def clear_of_start(entry):
        x, _, z = entry["transform"]["localPosition"]
        return math.hypot(x, z) >= CLEAR_START

    def document(self):
        xs = [e["transform"]["localPosition"][0] for e in self.entries]
        zs = [e["transform"]["localPosition"][2] for e in self.entries]
        half = round(max(max(map(abs, xs)), max(map(abs, zs))) + 2.5, 3)
        _, _, ground, fence = self.theme
        arena = {
            "name": "Arena",
            "transform": {"localPosition": [0, 0.002, 0], "localScale": [round(half / 5, 3), 1, round(half / 5, 3)]},
            "components": [
                {"type": "MeshFilter", "fields": {"mesh": "Plane"}},
                {"type": "MeshRenderer",
                 "fields": {"color": ground, "castShadows": False, "receivesHoles": True}},
            ],
        }
        return {"objects": [{"name": "Level%02d" % self.n, "children": [arena, fence_object(half, fence)] + self.entries}]}


def cluster_extent(budget):
    """How far a cluster of `budget` items reaches from its centre."""
    return 0.6 * math.sqrt(budget) + 1.2


def fence_object(half, colour):
    """The fence just outside the arena's edge: posts and two rails a side, and behind them
    walls that keep the props in; the arena's bounds keep the player inside it."""
    parts = []

    def box(name, centre, size):
        parts.append({"name": name, "transform": {"localPosition": [r3(v) for v in centre],
                                                  "localScale": [r3(v) for v in size]},
                      "components": [{"type": "MeshFilter", "fields": {"mesh": "Cube"}},
                                     {"type": "MeshRenderer", "fields": {"color": colour, "castShadows": False}}]})

    edge = half + 0.08
    posts = max(2, int(math.ceil(2 * edge / 2.4)))
    for side, (ax, az) in enumerate([(1, 0), (-1, 0), (0, 1), (0, -1)]):
        along = [abs(az), 0, abs(ax)]  # the side runs along z when it faces x
        for h in (0.16, 0.34):
            size = [0.1 + 2 * edge * along[0], 0.07, 0.1 + 2 * edge * along[2]]
            box("Rail%d" % side, [ax * edge, h, az * edge], size)
        for i in range(posts + (1 if side < 2 else -1)):
            d = -edge + i * 2 * edge / posts
            if side >= 2:
                d += 2 * edge / posts  # the corners belong to the sides facing x
            box("Post%d" % side, [ax * edge + along[0] * d, 0.22, az * edge + along[2] * d], [0.16, 0.44, 0.16])
    # Walls higher than any prop on the fence's line, so that nothing rolls out of reach.
    for side, (ax, az) in enumerate([(1, 0), (-1, 0), (0, 1), (0, -1)]):
        along = [abs(az), 0, abs(ax)]
        parts.append({"name": "Wall%d" % side, "layer": "Ground",
                      "transform": {"localPosition": [r3(ax * (edge + 0.25)), 1, r3(az * (edge + 0.25))],
                                    "localScale": [r3(0.5 + 2 * edge * along[0]), 2, r3(0.5 + 2 * edge * along[2])]},
                      "components": [{"type": "BoxCollider"}]})
    return {"name": "Fence", "components": [{"type": "ArenaBounds", "fields": {"halfExtent": half}}],
            "children": parts}


def outputs():
    files = {}
    kinds = {}
    for _, dress, _, _ in THEMES:
        for kind, prop in dress.items():
            # A prop stands for one kind everywhere: its template carries that kind's rules.
            assert kinds.setdefault(prop, kind) == kind, prop
    for prop, kind in sorted(kinds.items()):
        files[os.path.join(RES, "Prefabs", "Items", prop + ".prefab.json")] = dump(item_template(prop, kind))
    for n in range(1, LEVELS + 1):
        level = Level(n)
        level.build()
        files[os.path.join(RES, "Levels", "Level%02d.prefab.json" % n)] = dump(level.document())
    return files


if __name__ == "__main__":
    sys.exit(sync(outputs()))
