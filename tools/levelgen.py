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
- a larger share of big items (damage 2) among the small ones (damage 1).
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

# name: (weapon, damage, mesh, scale, collider, mass, half height, footprint)
ITEMS = {
    "Crate": ("SmallBullet", 1, "Cube", [0.42, 0.42, 0.42], ("BoxCollider", {}), 1.0, 0.21, 0.42),
    "Ball": ("SmallBullet", 1, "Sphere", [0.44, 0.44, 0.44], ("SphereCollider", {}), 1.0, 0.22, 0.44),
    "Gem": ("SmallBullet", 1, "Cube", [0.32, 0.32, 0.32], ("BoxCollider", {}), 0.8, 0.16, 0.46),
    "Can": ("SmallBullet", 1, "Cylinder", [0.3, 0.22, 0.3], ("CapsuleCollider", {"radius": 0.5, "height": 2}), 0.8,
            0.22, 0.32),
    "BigCrate": ("BigBullet", 2, "Cube", [0.7, 0.7, 0.7], ("BoxCollider", {}), 2.0, 0.35, 0.7),
    "Barrel": ("BigBullet", 2, "Cylinder", [0.58, 0.42, 0.58], ("CapsuleCollider", {"radius": 0.5, "height": 2}), 2.0,
               0.42, 0.6),
    "BigBall": ("BigBullet", 2, "Sphere", [0.72, 0.72, 0.72], ("SphereCollider", {}), 2.0, 0.36, 0.72),
}
SMALL = ["Crate", "Ball", "Gem", "Can"]
BIG = ["BigCrate", "Barrel", "BigBall"]

PALETTES = [
    ["#FF5E5BFF", "#FFD166FF", "#06D6A0FF", "#118AB2FF", "#EF476FFF"],
    ["#F72585FF", "#B5179EFF", "#7209B7FF", "#4CC9F0FF", "#4895EFFF"],
    ["#FFBE0BFF", "#FB5607FF", "#FF006EFF", "#8338ECFF", "#3A86FFFF"],
    ["#2EC4B6FF", "#FF9F1CFF", "#E71D36FF", "#FDFFFCFF", "#FFBF69FF"],
    ["#80ED99FF", "#57CC99FF", "#38A3A5FF", "#FFCA3AFF", "#FF595EFF"],
]
ARENAS = ["#BDE7A8FF", "#F3E2B3FF", "#B8DEF2FF", "#F6C9D8FF", "#D7CCF5FF", "#C9EFD9FF"]
CLEAR_START = 2.6  # no item this close to where the player starts


def item_template(name):
    weapon, damage, mesh, scale, (collider, cfields), mass, _, _ = ITEMS[name]
    fields = dict(cfields)
    return {
        "objects": [{
            "name": name,
            "tag": "weapons",
            "layer": "Collectible",
            "transform": {"localScale": scale},
            "components": [
                {"type": "MeshFilter", "fields": {"mesh": mesh}},
                {"type": "MeshRenderer", "fields": {"color": "#FFFFFFFF", "castShadows": True}},
                {"type": collider, "fields": fields} if fields else {"type": collider},
                {"type": "Rigidbody", "fields": {"mass": mass, "drag": 0.05, "angularDrag": 0.5}},
                {"type": "Collectible", "fields": {"WeaponName": weapon, "damage": damage}},
            ],
        }]
    }


class Level:
    def __init__(self, number):
        self.n = number
        self.rng = random.Random(number)
        self.entries = []
        self.palette = PALETTES[(number - 1) % len(PALETTES)]
        t = (number - 1) / (LEVELS - 1)
        self.t = t
        self.big_share = 0.18 + 0.27 * t

    def kind(self, prefer=None):
        if prefer:
            return prefer
        if self.rng.random() < self.big_share:
            return self.rng.choice(BIG)
        return self.rng.choice(SMALL)

    def put(self, name, x, z, y=None, yaw=None):
        half = ITEMS[name][6]
        if y is None:
            y = half + 0.005
        if yaw is None:
            yaw = self.rng.choice([0, 15, 30, 45, 60, 75])
        colour = self.rng.choice(self.palette)
        self.entries.append({
            "template": "Prefabs/Items/" + name,
            "transform": {"localPosition": [round(x, 3), round(y, 3), round(z, 3)],
                          "localEulerAngles": [0, yaw, 0]},
            "components": [{"type": "MeshRenderer", "fields": {"color": colour}}],
        })

    # Cluster shapes. Each takes a centre and an item budget and returns what it used.
    def grid(self, cx, cz, budget):
        name = self.kind()
        step = ITEMS[name][7] + 0.14
        side = max(2, int(math.sqrt(budget)))
        cols, rows = side, max(1, budget // side)
        for i in range(cols):
            for j in range(rows):
                self.put(name, cx + (i - (cols - 1) / 2) * step, cz + (j - (rows - 1) / 2) * step, yaw=0)
        return cols * rows

    def row(self, cx, cz, budget):
        angle = self.rng.uniform(0, math.pi)
        used = 0
        for i in range(budget):
            name = self.kind()
            step = 0.82
            d = (i - (budget - 1) / 2) * step
            self.put(name, cx + math.cos(angle) * d, cz + math.sin(angle) * d)
            used += 1
        return used

    def ring(self, cx, cz, budget):
        name = self.kind()
        radius = max(1.0, budget * (ITEMS[name][7] + 0.2) / (2 * math.pi))
        for i in range(budget):
            a = 2 * math.pi * i / budget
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
            size = ITEMS[name][7] * 0.75
            if all((x - px) ** 2 + (z - pz) ** 2 > (size + ps + 0.05) ** 2 for px, pz, ps in placed):
                placed.append((x, z, size))
                self.put(name, x, z)
        return len(placed)

    def spiral(self, cx, cz, budget):
        name = self.kind()
        step = ITEMS[name][7] + 0.22
        a, r = 0.0, 0.5
        for _ in range(budget):
            self.put(name, cx + r * math.cos(a), cz + r * math.sin(a))
            a += step / max(r, 0.5)
            r += 0.11 * step / max(r, 0.5) * 2
        return budget

    def pyramid(self, cx, cz, budget):
        # Crates stacked in layers, each layer resting on the one below.
        name = self.rng.choice(["Crate", "BigCrate"])
        size = ITEMS[name][3][0]
        step = size + 0.01
        base = 2
        while sum(k * k for k in range(1, base + 2)) <= budget and base < 5:
            base += 1
        used = 0
        for level in range(base):
            k = base - level
            y = ITEMS[name][6] + 0.005 + level * (size + 0.005)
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
                self.put(name, cx + (i - (side - 1) / 2) * 0.86, cz + (j - (budget // side - 1) / 2) * 0.86)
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
            extent = 0.6 * math.sqrt(budget) + 1.2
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
        half = max(max(map(abs, xs)), max(map(abs, zs))) + 2.5
        arena = {
            "name": "Arena",
            "transform": {"localPosition": [0, 0.002, 0], "localScale": [round(half / 5, 3), 1, round(half / 5, 3)]},
            "components": [
                {"type": "MeshFilter", "fields": {"mesh": "Plane"}},
                {"type": "MeshRenderer",
                 "fields": {"color": ARENAS[(self.n - 1) % len(ARENAS)], "castShadows": False, "receivesHoles": True}},
            ],
        }
        return {"objects": [{"name": "Level%02d" % self.n, "children": [arena] + self.entries}]}


def outputs():
    files = {}
    for name in ITEMS:
        files[os.path.join(RES, "Prefabs", "Items", name + ".prefab.json")] = dump(item_template(name))
    for n in range(1, LEVELS + 1):
        level = Level(n)
        level.build()
        files[os.path.join(RES, "Levels", "Level%02d.prefab.json" % n)] = dump(level.document())
    return files


if __name__ == "__main__":
    sys.exit(sync(outputs()))
