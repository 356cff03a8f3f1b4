"""What the resource generators in tools/ share: the tree's root, the scene objects of the
interface (rectangles, images, labels, canvases, control calls), the long-lived services
copied from the Game scene, and the writing of generated files with a --check mode that
only tells whether the committed files are current.

The generated files are committed, so every helper here must keep producing the same
bytes: a change to one shows up as a change to every file built with it."""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The order in which a label's text fields are written. The battle scene was first
# written with the style ahead of the colour; it keeps that order so that regenerating it
# changes nothing.
TEXT_ORDER = ("text", "fontSize", "color", "alignment", "fontStyle")
BATTLE_TEXT_ORDER = ("text", "fontSize", "fontStyle", "alignment", "color")

# The objects that live on across scene loads; every scene carries a copy, and the first
# one loaded keeps its own.
SERVICES = {"GameDataManager", "AmmoManager", "VibrationManager", "SoundManager"}


def ui(name, anchor_min, anchor_max, pos, size, components, children=None, oid=None, active=True, pivot=None):
    """An interface object: a rectangle anchored in its parent, on the UI layer."""
    o = {"name": name, "rect": True, "layer": 5,
         "transform": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "anchoredPosition": list(pos),
                       "sizeDelta": list(size)},
         "components": components}
    if pivot:
        o["transform"]["pivot"] = list(pivot)
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def image(picture=None, color="#FFFFFFFF", sliced=False, raycast=False, oid=None, ppu=None, preserve=False):
    """An Image component showing one of the interface pictures (or a plain colour)."""
    f = {"color": color, "raycastTarget": raycast}
    if picture:
        f["sprite"] = {"resource": "Textures/UI/" + picture}
    if sliced:
        f["type"] = "Sliced"
    if ppu:
        f["pixelsPerUnitMultiplier"] = ppu
    if preserve:
        f["preserveAspect"] = True
    c = {"type": "Image", "fields": f}
    if oid:
        c["id"] = oid
    return c


def text(value, size, color="#FFFFFFFF", oid=None, align="MiddleCenter", order=TEXT_ORDER):
    """A bold Text component that never wraps or clips and lets clicks through."""
    given = {"text": value, "fontSize": size, "color": color, "alignment": align, "fontStyle": "Bold"}
    f = {k: given[k] for k in order}
    f.update({"raycastTarget": False, "horizontalOverflow": "Overflow", "verticalOverflow": "Overflow"})
    c = {"type": "Text", "fields": f}
    if oid:
        c["id"] = oid
    return c


def label(name, value, size, color="#FFFFFFFF", pos=(0, 0), box=(600, 100), anchor=(0.5, 0.5), oid=None,
          align="MiddleCenter", shadow=None, order=TEXT_ORDER):
    """A label; with a shadow colour, a list of a copy of it a few units down and right
    behind it and the label itself."""
    own = ui(name, anchor, anchor, pos, box, [text(value, size, color, oid, align, order)])
    if not shadow:
        return own
    back = ui(name + "Shadow", anchor, anchor, (pos[0] + 4, pos[1] - 6), box,
              [text(value, size, shadow, align=align, order=order)])
    return [back, own]


def call(target, kind, method, **arg):
    """One entry of a control's call list: `method` of the component `kind` with the id
    `target`, with at most one argument (int=, float=, string=, ...)."""
    c = {"target": target, "type": kind, "method": method}
    c.update(arg)
    return c


def canvas(name, children, order=0):
    """A screen-space canvas scaled from the 1080 x 1920 reference screen."""
    return {"name": name, "rect": True, "layer": 5,
            "components": [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": order}},
                           {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                               "referenceResolution": [1080, 1920],
                                                               "matchWidthOrHeight": 0.5}},
                           {"type": "GraphicRaycaster"}],
            "children": children}


def game_scene():
    """The Game scene as committed, for the parts other scenes copy from it."""
    with open(os.path.join(ROOT, "resources/Scenes/Game.json"), encoding="utf-8") as f:
        return json.load(f)


def services(game):
    """Copies of the Game scene's long-lived services."""
    return [json.loads(json.dumps(o)) for o in game["objects"] if o["name"] in SERVICES]


def dump(doc):
    """A scene, template or asset document as its file's text."""
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def sync(files, argv=None):
    """Writes each of `files` (path under the root, or absolute -> text or bytes) that
    differs from what is on disk; with --check in `argv` (the command line by default)
    writes nothing and names the files that are out of date. Returns the exit status:
    1 when --check found a stale file, else 0."""
    argv = sys.argv[1:] if argv is None else argv
    check = "--check" in argv
    stale = []
    for path, content in files.items():
        full = os.path.join(ROOT, path)
        data = content.encode("utf-8") if isinstance(content, str) else content
        if os.path.exists(full):
            with open(full, "rb") as f:
                if f.read() == data:
                    continue
        if check:
            stale.append(os.path.relpath(full, ROOT))
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    if stale:
        print(os.path.basename(sys.argv[0]) + ": out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0
