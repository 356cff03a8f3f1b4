#!/usr/bin/env python3
"""Writes the battle scene resources/Scenes/Attack.json, its projectile templates and the
boss's animator controller. The character skins are copied from the Game scene, so that a
skin edited there looks the same in the battle. Deterministic; run it after editing either
(--check writes nothing and fails when the committed files are out of date)."""
import json
import math
import sys

import scenelib
from scenelib import call, canvas, dump, game_scene, image, services, sync, ui

# The arc of a shot comes back to its launch height at the aim point's horizontal
# distance only when that distance is 4 x MAX_HEIGHT, so every aim point sits on that
# circle around the launch point, inside the boss's trigger.
MAX_HEIGHT = 4.5
RANGE = 4 * MAX_HEIGHT
LAUNCH = [0, 1.2, 3]
# Ten shots a second at 60 frames a second (a shot waits for the frame that completes its
# interval): the rounds of a well-played level beat the boss in 5-20 s.
FIRE_SPEED = 10.5
AIM_ANGLES = [-7, -3.5, 0, 3.5, 7]
AIM_HEIGHTS = [2.2, 1.6, 2.6, 1.6, 2.2]
BOSS_Z = LAUNCH[2] + RANGE - 0.4
TRIGGER_CENTER = [0, 1.6, 0]
TRIGGER_SIZE = [5.2, 3.2, 2.2]


def mesh(name, mesh_kind, pos, scale, color, euler=None, shadows=True):
    t = {"localPosition": pos, "localScale": scale}
    if euler:
        t["localEulerAngles"] = euler
    return {"name": name, "transform": t,
            "components": [{"type": "MeshFilter", "fields": {"mesh": mesh_kind}},
                           {"type": "MeshRenderer", "fields": {"color": color, "castShadows": shadows}}]}


def label(name, value, size, color="#FFFFFFFF", pos=(0, 0), box=(600, 100), oid=None, anchor=(0.5, 0.5),
          align="MiddleCenter"):
    return scenelib.label(name, value, size, color, pos, box, anchor, oid, align, order=scenelib.BATTLE_TEXT_ORDER)


def sprite(name, picture, color="#FFFFFFFF", pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), sliced=False,
           ppu=None, children=None, oid=None, stretch=False, raycast=False, active=True):
    """An image of one of the interface pictures; stretch fills the parent (size is then the
    difference to the parent's size)."""
    lo, hi = ([0, 0], [1, 1]) if stretch else (list(anchor), list(anchor))
    return ui(name, lo, hi, list(pos), list(size), [image(picture, color, sliced, raycast, oid, ppu=ppu)], children,
              active=active)


def shade(color, k):
    """The colour `#RRGGBBAA` with its RGB scaled by k (k < 1 darker, k > 1 toward white)."""
    rgb = [int(color[i:i + 2], 16) for i in (1, 3, 5)]
    if k <= 1:
        rgb = [round(v * k) for v in rgb]
    else:
        rgb = [round(v + (255 - v) * (k - 1)) for v in rgb]
    return "#" + "".join(f"{v:02X}" for v in rgb) + color[7:9]


# A raised button: a soft shadow, a darker base showing below the face as its depth, the
# face with a faint gloss, and its content on the face. The root stays transparent, so
# the shadow and base can sit under the face, and the face takes the press tint.
DEPTH = 12


def raised(name, color, pos, size, content, anchor=(0.5, 0.5), picture="rounded", ppu=None, components=None,
           face_id=None, under=None, oid=None, active=True):
    face_id = face_id or "face" + name
    sliced = picture == "rounded"
    face = sprite("Face", picture, color, pos=(0, DEPTH / 2), size=(0, -DEPTH), stretch=True, sliced=sliced,
                  ppu=ppu, oid=face_id,
                  children=[sprite("Gloss", picture, "#FFFFFF2E", pos=(0, -8), size=(-28, -16), sliced=sliced,
                                   ppu=(ppu or 1) * 2 if sliced else None, stretch=True)] + content)
    # The gloss covers the upper half of the face.
    face["children"][0]["transform"].update({"anchorMin": [0, 0.5], "anchorMax": [1, 1]})
    children = [
        sprite("Shadow", "shadow" if sliced else "disc", "#1B234059" if sliced else "#1B234040",
               pos=(0, -DEPTH), size=(40, 40) if sliced else (16, 16), stretch=True, sliced=sliced)] + (under or []) + [
        sprite("Base", picture, shade(color, 0.72), stretch=True, size=(0, 0), sliced=sliced, ppu=ppu),
        face]
    comps = [{"type": "Image", "fields": {"color": "#FFFFFF00", "raycastTarget": True}}] + (components or [])
    return ui(name, list(anchor), list(anchor), list(pos), list(size), comps, children, oid=oid, active=active)


def button(name, text, color, pos, size, calls, oid=None, anchor=(0.5, 0.5), font=56, icon=None, icon_size=84,
           under=None, button_id=None, active=True):
    """A raised button with a caption, an optional icon left of it, running `calls` on a click."""
    content = []
    if icon:
        gap = 16
        width = icon_size + gap + font * len(text)
        left = -width / 2 + icon_size / 2
        content.append(sprite("Icon", icon, pos=(left, 0), size=(icon_size, icon_size)))
        content.append(label("Label", text, font, pos=(left + icon_size / 2 + gap + font * len(text) / 2, 0),
                             box=(font * len(text) + 20, size[1])))
    else:
        content.append(label("Label", text, font, box=size))
    face_id = "face" + (oid or name)
    comp = {"type": "Button", "fields": {"onClick": calls, "targetGraphic": {"ref": face_id}}}
    if button_id:
        comp["id"] = button_id
    return raised(name, color, pos, size, content, anchor=anchor, components=[comp],
                  face_id=face_id, under=under, oid=oid, active=active)


def projectile(name, scale, color, clip):
    return {"objects": [{
        "name": name, "tag": "bullets", "layer": "Projectile",
        "transform": {"localScale": [scale, scale, scale]},
        "components": [
            {"type": "MeshFilter", "fields": {"mesh": "Sphere"}},
            {"type": "MeshRenderer", "fields": {"color": color, "castShadows": True}},
            {"type": "Rigidbody", "fields": {"mass": 0.2 if name == "small" else 0.4, "useGravity": True}},
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
            {"type": "Projectile", "fields": {"projectileName": name, "audioClipIndex": clip}},
        ]}]}


def boss_controller():
    def scale_keys(keys):
        return {"path": "Body", "property": "localScale",
                "keys": [{"time": t, "value": v} for t, v in keys]}

    def pos_keys(keys):
        return {"path": "Body", "property": "localPosition",
                "keys": [{"time": t, "value": v} for t, v in keys]}

    return {
        "parameters": [{"name": "Hit", "type": "Trigger"}, {"name": "Win", "type": "Trigger"}],
        "clips": [
            {"name": "Idle", "loop": True, "curves": [
                scale_keys([(0, [1, 1, 1]), (0.6, [1.05, 0.95, 1.05]), (1.2, [1, 1, 1])])]},
            # Beaten: squashed flat and sunk into the ground.
            {"name": "Hit", "loop": False, "curves": [
                scale_keys([(0, [1, 1, 1]), (0.15, [1.2, 0.8, 1.2]), (0.8, [1.4, 0.15, 1.4])]),
                pos_keys([(0, [0, 0, 0]), (0.8, [0, -0.3, 0])])]},
            # Wins: hops up and down, growing.
            {"name": "Win", "loop": True, "curves": [
                pos_keys([(0, [0, 0, 0]), (0.25, [0, 0.8, 0]), (0.5, [0, 0, 0])]),
                scale_keys([(0, [1.1, 1.1, 1.1]), (0.25, [1.2, 1.25, 1.2]), (0.5, [1.1, 1.1, 1.1])])]},
        ],
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Hit", "clip": "Hit"}, {"name": "Win", "clip": "Win"}],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Any", "to": "Hit", "canTransitionToSelf": False,
             "conditions": [{"parameter": "Hit", "mode": "If"}]},
            {"from": "Any", "to": "Win", "canTransitionToSelf": False,
             "conditions": [{"parameter": "Win", "mode": "If"}]},
        ],
    }


def skins():
    game = game_scene()
    player = next(o for o in game["objects"] if o["name"] == "Player")
    holder = next(c for c in player["children"] if c["name"] == "Skins")
    out = []
    for skin in holder["children"]:
        s = json.loads(json.dumps(skin))
        s["id"] = s.get("id", "skin" + s["name"])
        s["active"] = False
        out.append(s)
    return out


def boss():
    body = {"name": "Body", "id": "bossBody", "children": [
        mesh("Belly", "Sphere", [0, 1.5, 0], [3.0, 2.8, 2.4], "#8E5CF0FF"),
        mesh("Head", "Sphere", [0, 3.2, 0], [1.8, 1.6, 1.6], "#A77BFFFF"),
        mesh("HornL", "Capsule", [-0.6, 4.1, 0], [0.25, 0.5, 0.25], "#FFD34EFF", euler=[0, 0, 25]),
        mesh("HornR", "Capsule", [0.6, 4.1, 0], [0.25, 0.5, 0.25], "#FFD34EFF", euler=[0, 0, -25]),
        mesh("EyeL", "Sphere", [-0.4, 3.35, -0.72], [0.36, 0.36, 0.2], "#FFFFFFFF"),
        mesh("EyeR", "Sphere", [0.4, 3.35, -0.72], [0.36, 0.36, 0.2], "#FFFFFFFF"),
        mesh("PupilL", "Sphere", [-0.4, 3.35, -0.82], [0.16, 0.16, 0.1], "#222222FF"),
        mesh("PupilR", "Sphere", [0.4, 3.35, -0.82], [0.16, 0.16, 0.1], "#222222FF"),
        mesh("Mouth", "Cube", [0, 2.8, -0.78], [0.8, 0.14, 0.1], "#5A2A8AFF"),
        mesh("ArmL", "Capsule", [-1.7, 1.6, 0], [0.5, 0.9, 0.5], "#8E5CF0FF", euler=[0, 0, -30]),
        mesh("ArmR", "Capsule", [1.7, 1.6, 0], [0.5, 0.9, 0.5], "#8E5CF0FF", euler=[0, 0, 30]),
    ]}
    aims = []
    for i, (a, h) in enumerate(zip(AIM_ANGLES, AIM_HEIGHTS)):
        r = math.radians(a)
        x = round(LAUNCH[0] + RANGE * math.sin(r), 4)
        z = round(LAUNCH[2] + RANGE * math.cos(r) - BOSS_Z, 4)
        aims.append({"name": f"Aim{i + 1}", "id": f"aim{i + 1}", "tag": "Target", "transform": {"localPosition": [x, h, z]}})
    explosion = {"name": "Explosion", "transform": {"localPosition": [0, 2.0, -1.2]},
                 "components": [{"type": "ParticleSystem", "id": "explosion", "fields": {
                     "duration": 0.4, "loop": False, "playOnAwake": False, "startLifetime": 0.5, "startSpeed": 5,
                     "startSize": 0.35, "startColor": "#FFB23EFF", "endAlpha": 0, "gravityModifier": 0.6,
                     "maxParticles": 200, "bursts": [{"time": 0, "count": 24}], "shapeAngle": 40,
                     "shapeRadius": 0.4}}]}
    # Dust thrown up round the boss's feet as it falls.
    dust = {"name": "FallDust", "transform": {"localPosition": [0, 0.2, 0], "localEulerAngles": [-90, 0, 0]},
            "components": [{"type": "ParticleSystem", "id": "fallDust", "fields": {
                "duration": 0.1, "loop": False, "playOnAwake": False, "startLifetime": 0.9, "startSpeed": 6,
                "startSize": 0.7, "startColors": ["#E9DCC9FF", "#D8C8B0FF", "#FFFFFFFF", "#FFD34EFF"],
                "endAlpha": 0, "endSizeScale": 2.2, "gravityModifier": 0.25, "maxParticles": 120,
                "simulationSpace": "World", "rateOverTime": 0, "shapeAngle": 84, "shapeRadius": 1.6,
                "randomSeed": 5}}]}
    health = {"name": "HealthLabel", "transform": {"localPosition": [0, 7.6, 0]},
              "components": [{"type": "TextMesh", "id": "healthText", "fields": {
                  "text": "0", "fontSize": 96, "characterSize": 0.1, "anchor": "MiddleCenter",
                  "alignment": "Center", "fontStyle": "Bold", "color": "#FFFFFFFF"}}]}
    # A dark plate behind the number keeps it readable against the sky and the shots.
    plate = mesh("HealthPlate", "Capsule", [0, 7.6, 0.2], [1.2, 1.3, 0.2], "#2B1B4DFF", euler=[0, 0, 90],
                 shadows=False)
    plate["components"][1]["fields"]["unlit"] = True
    return {"name": "Boss", "id": "boss", "tag": "Boss", "layer": "Boss",
            "transform": {"localPosition": [0, 0, BOSS_Z], "localEulerAngles": [0, 0, 0]},
            "components": [
                {"type": "BoxCollider", "id": "bossTrigger",
                 "fields": {"isTrigger": True, "center": TRIGGER_CENTER, "size": TRIGGER_SIZE}},
                {"type": "Animator", "id": "bossAnimator", "fields": {"controllerPath": "Animators/Boss"}},
                {"type": "BossDestroy", "id": "bossDestroy", "fields": {
                    "_health": {"ref": "healthText"}, "bossManager": {"ref": "bossManager"},
                    "slider": {"ref": "healthSlider"}, "animator": {"ref": "bossAnimator"},
                    "explosion": {"ref": "explosion"}}}],
            "children": [body, plate, health, explosion, dust] + aims}


def hud():
    # The coin balance as the home overlay shows it.
    coins = sprite("CoinBar", "rounded", "#1B2340B0", pos=(200, -110), size=(330, 100), anchor=(0, 1), sliced=True,
                   children=[sprite("Coin", "coin", pos=(52, 0), size=(78, 78), anchor=(0, 0.5)),
                             label("CoinText", "0", 56, "#FFE27AFF", pos=(30, 0), box=(230, 90), oid="coinText")])
    coins["id"] = "coinBar"
    fill = sprite("Fill", "rounded", "#FF4F6DFF", stretch=True, size=(0, 0), sliced=True, ppu=2, oid="healthFillImage",
                  children=[sprite("Gloss", "rounded", "#FFFFFF40", pos=(0, -4), size=(-16, -8), sliced=True, ppu=4,
                                   stretch=True)])
    fill["id"] = "healthFill"
    fill["children"][0]["transform"].update({"anchorMin": [0, 0.5], "anchorMax": [1, 1]})
    # A white frame round a dark track, as the badge's rim.
    bar = sprite("HealthBar", "rounded", "#FFFFFFFF", pos=(30, -250), size=(700, 76), anchor=(0.5, 1), sliced=True,
                 ppu=1.26, children=[
                     sprite("Track", "rounded", "#1B2340E6", stretch=True, size=(-14, -14), sliced=True, ppu=1.4),
                     ui("FillArea", [0, 0], [1, 1], [0, 0], [-26, -26], [], [fill]),
                     # A heart badge at the bar's left end says whose health this is.
                     sprite("Badge", "disc", "#FFFFFFFF", pos=(0, 0), size=(124, 124), anchor=(0, 0.5), children=[
                         sprite("Disc", "disc", "#FF4F6DFF", size=(100, 100)),
                         sprite("Heart", "heart", "#FFFFFFFF", pos=(0, -2), size=(64, 64))])])
    bar["components"].append({"type": "Slider", "id": "healthSlider", "fields": {
        "fillRect": {"ref": "healthFill"}, "minValue": 0, "maxValue": 1, "wholeNumbers": True, "value": 1,
        "interactable": False, "transition": "None"}})
    return [coins, bar]


def ammo_button(name, caption, color, x, index, button_id, count_id):
    """One ammunition button: the bullet icon, the type's name, its rounds on a badge in the
    corner, and a ring while it is the turret's choice (the first type is chosen at the start)."""
    ring = sprite("Selected", "rounded", "#FFE27AFF", pos=(0, -DEPTH / 2), size=(26, 26 + DEPTH), stretch=True,
                  sliced=True, active=index == 0)
    ring["id"] = "selected" + name
    badge = sprite("CountBadge", "rounded", "#1B2340E6", pos=(-6, 4), size=(118, 70), anchor=(1, 1), sliced=True,
                   ppu=1.37, children=[label("Count", "0", 44, "#FFE27AFF", box=(118, 70), oid=count_id)])
    switch_id = "switch" + name
    others = ["switchSmallAmmo", "switchBigAmmo"]
    calls = [call("turret", "Turret", "SetCurrentProjectileIndex", int=index), call(switch_id, "PanelSwitch", "Show")]
    calls += [call(o, "PanelSwitch", "Hide") for o in others if o != switch_id]
    b = button(name, caption, color, [x, 200], [260, 170], calls, oid=button_id, anchor=(0.5, 0), font=52,
               icon="bullet", icon_size=80, under=[ring], active=False)
    b["children"].append(badge)
    b["components"].append({"type": "PanelSwitch", "id": switch_id, "fields": {"target": {"ref": "selected" + name}}})
    return b


def fire_control():
    content = [sprite("Ring", "ring", "#FFFFFF40", size=(-34, -34), stretch=True),
               sprite("Icon", "crosshair", pos=(0, 38), size=(96, 96)),
               label("Label", "按住开火", 46, pos=(0, -56), box=(300, 70))]
    return raised("FireControl", "#FF5252FF", [0, 210], [300, 300], content, anchor=(0.5, 0), picture="disc",
                  oid="fire", components=[{"type": "FireControl", "id": "fireControl", "fields": {
                      "onDown": [call("turret", "Turret", "Down")], "onUp": [call("turret", "Turret", "Up")]}},
                      # Only for the look: the face darkens while the control is held.
                      {"type": "Selectable", "fields": {"targetGraphic": {"ref": "faceFireControl"}}}])


def ribbon(title, color, y, key):
    """A panel's title on a raised band across the top edge of its card."""
    return raised("Ribbon", color, [0, y], [640, 150], [label("Title", title, 92, box=(640, 150))],
                  face_id="ribbon" + key)


def card(height, y, children):
    return sprite("Card", "rounded", "#FFFFFFF5", pos=(0, y), size=(860, height), sliced=True, raycast=True,
                  children=children)


def win_panel():
    top = 470
    stars = [sprite("Star" + k, "star", "#FFD34EFF", pos=(x, top + dy), size=(sz, sz))
             for k, x, dy, sz in (("L", -200, 110, 130), ("R", 200, 110, 130), ("M", 0, 150, 170))]
    stars = [sprite("StarShadow" + s["name"][4:], "star", "#C9860AFF", pos=(s["transform"]["anchoredPosition"][0],
                                                                            s["transform"]["anchoredPosition"][1] - 8),
                    size=s["transform"]["sizeDelta"]) for s in stars] + stars
    reward = sprite("RewardBox", "rounded", "#FFF1CCFF", pos=(0, top - 250), size=(580, 150), sliced=True, children=[
        sprite("Coin", "coin", pos=(80, 0), size=(104, 104), anchor=(0, 0.5)),
        label("RewardCoin", "0", 88, "#F29F05FF", pos=(50, 0), box=(380, 150), oid="rewardCoin")])
    double = button("DoubleReward", "双倍奖励", "#3CCB5AFF", [0, top - 460], [620, 150], [], font=60, icon="video",
                    icon_size=76, oid="doubleReward", button_id="rewardButton")
    onward = button("NextLevel", "下一关", "#3D8BFFFF", [0, top - 660], [540, 140],
                    [call("bossManager", "BossManager", "NextLevel")], oid="nextLevel")
    shop = button("Shop", "商店", "#FF6F91FF", [0, top - 830], [400, 116],
                  [call("bossManager", "BossManager", "GotoMenu")], font=48, oid="winShop")
    body = card(1000, -40, stars + [ribbon("胜利!", "#FFAA2BFF", top + 30, "Win"),
                                     label("Caption", "本关奖励", 44, "#6B7391FF", pos=(0, top - 125), box=(600, 70)),
                                     reward, double, onward, shop])
    body["id"] = "winCard"
    reward["id"] = "rewardBox"
    return ui("GameWin", [0, 0], [1, 1], [0, 0], [0, 0], [{"type": "Image", "fields": {"color": "#0B1224B0"}}],
              [body], oid="gameWin", active=False)


def lose_panel():
    top = 310
    retry = button("Retry", "重试", "#FF9A2EFF", [0, top - 300], [540, 150],
                   [call("bossManager", "BossManager", "NextLevel")], font=60, oid="retry")
    shop = button("Shop", "商店", "#FF6F91FF", [0, top - 480], [400, 116],
                  [call("bossManager", "BossManager", "GotoMenu")], font=48, oid="loseShop")
    # The card sits low, so the boss's victory hop stays in view above it.
    body = card(2 * top, -470, [ribbon("失败了", "#FF5A5FFF", top + 30, "Lose"),
                                label("Hint", "再收集多一点弹药吧!", 48, "#2B3350FF", pos=(0, top - 140), box=(800, 80)),
                            retry, shop])
    return ui("GameOver", [0, 0], [1, 1], [0, 0], [0, 0], [{"type": "Image", "fields": {"color": "#0B122470"}}],
              [body], oid="gameOver", active=False)


def battle_canvas():
    ammo_small = ammo_button("SmallAmmo", "小弹", "#3DB4F2FF", -350, 0, "smallButton", "smallCount")
    ammo_big = ammo_button("BigAmmo", "大弹", "#FF8A4CFF", 350, 1, "bigButton", "bigCount")
    return canvas("BattleCanvas", hud() + [fire_control(), ammo_small, ammo_big, win_panel(), lose_panel()], order=1)


CONFETTI = ["#FF5E7EFF", "#FFD34EFF", "#4CB8FFFF", "#3CCB5AFF", "#9B6CFFFF", "#FF8A4CFF"]


def feedback():
    """The battle's feedback: damage numbers over the boss, and a canvas above the
    battle's with confetti, coins and the first battle's fire hint."""
    numbers = [{"name": "DamageNumber%d" % i, "active": False, "transform": {"localPosition": [0, 3, BOSS_Z]},
                "components": [{"type": "TextMesh", "id": "damage%d" % i, "fields": {
                    "text": "-1", "fontSize": 96, "characterSize": 0.09, "anchor": "MiddleCenter",
                    "alignment": "Center", "fontStyle": "Bold", "color": "#FFFFFFFF"}}]} for i in range(8)]
    confetti = []
    for i in range(36):
        piece = sprite("Confetti%d" % i, "rounded", CONFETTI[i % len(CONFETTI)], size=(30 if i % 3 else 22, 18),
                       anchor=(0, 0), active=False)
        piece["components"][0]["id"] = "confetti%d" % i
        confetti.append(piece)
    coins = []
    for i in range(14):
        coin = sprite("FlyingCoin%d" % i, "coin", size=(72, 72), anchor=(0, 0), active=False)
        coin["components"][0]["id"] = "coin%d" % i
        coins.append(coin)
    hand = sprite("Hand", "hand", pos=(60, -40), size=(170, 170))
    hand["id"] = "fireHand"
    bubble = scenelib.label("Bubble", "按住这里开火!", 50, "#FFFFFFFF", (0, 290), (600, 90), shadow="#1B2340B0",
                            order=scenelib.BATTLE_TEXT_ORDER)
    hint = ui("FireHint", [0.5, 0], [0.5, 0], [0, 210], [300, 300], [],
              [sprite("Glow", "ring", "#FFFFFFB0", size=(360, 360))] + bubble + [hand], oid="fireHint", active=False)
    canvas_ = canvas("FeedbackCanvas", [hint] + confetti + coins, order=2)
    canvas_["components"][2] = {"type": "GraphicRaycaster"}
    manager = {"name": "BattleFeedback", "components": [{"type": "BattleFeedback", "id": "battleFeedback", "fields": {
        "boss": {"ref": "bossDestroy"}, "bossManager": {"ref": "bossManager"}, "bossBody": {"ref": "bossBody"},
        "brain": {"ref": "brain"}, "damageTexts": [{"ref": "damage%d" % i} for i in range(8)],
        "fallDust": {"ref": "fallDust"}, "winCard": {"ref": "winCard"},
        "confetti": [{"ref": "confetti%d" % i} for i in range(36)], "coins": [{"ref": "coin%d" % i} for i in range(14)],
        "coinSource": {"ref": "rewardBox"}, "coinTarget": {"ref": "coinBar"}, "fireHint": {"ref": "fireHint"},
        "fireHand": {"ref": "fireHand"}}}]}
    return numbers + [canvas_, manager]


def scene():
    # The launch point is the turret's child; its world position is LAUNCH.
    launch = {"name": "LaunchPoint", "id": "launch", "transform": {"localPosition": [0, LAUNCH[1], 0.6]}}
    turret = {"name": "Turret", "transform": {"localPosition": [LAUNCH[0], 0, LAUNCH[2] - 0.6]},
              "components": [{"type": "Turret", "id": "turret", "fields": {
                  "targets": [{"ref": f"aim{i + 1}"} for i in range(len(AIM_ANGLES))],
                  "projectilePrefab": [{"template": "Prefabs/Projectiles/small"},
                                       {"template": "Prefabs/Projectiles/big"}],
                  "turretTrans": {"ref": "launch"}, "gravity": 9.8, "maxHeight": MAX_HEIGHT,
                  "fireSpeed": FIRE_SPEED, "bossManager": {"ref": "bossManager"}}}],
              "children": [
                  mesh("Base", "Cylinder", [0, 0.25, 0], [1.4, 0.25, 1.4], "#546E7AFF"),
                  mesh("Dome", "Sphere", [0, 0.6, 0], [1.1, 0.9, 1.1], "#78909CFF"),
                  mesh("Barrel", "Cylinder", [0, 0.85, 0.45], [0.35, 0.5, 0.35], "#37474FFF", euler=[60, 0, 0]),
                  launch]}
    skins_holder = {"name": "Skins", "transform": {"localPosition": [-2.2, 0, LAUNCH[2] + 0.6], "localEulerAngles": [0, 160, 0],
                                                   "localScale": [1.8, 1.8, 1.8]},
                    "children": skins()}
    manager = {"name": "BossManager", "components": [{"type": "BossManager", "id": "bossManager", "fields": {
        "ammoButton": [
            {"AmmoButton": {"ref": "smallButton"}, "weaponName": "SmallBullet", "countText": {"ref": "smallCount"},
             "damage": 1},
            {"AmmoButton": {"ref": "bigButton"}, "weaponName": "BigBullet", "countText": {"ref": "bigCount"},
             "damage": 2}],
        "GameWin": {"ref": "gameWin"}, "GameOver": {"ref": "gameOver"}, "coinText": {"ref": "coinText"},
        "RewardCoin": {"ref": "rewardCoin"}, "RewardButton": {"ref": "rewardButton"},
        "camera1": {"ref": "vcamBattle"}, "camera2": {"ref": "vcamBoss"}, "Nuke": {"ref": "nuke"},
        "PlayerSkins": [{"ref": s["id"]} for s in skins_holder["children"]]}}]}
    nuke = {"name": "Nuke", "id": "nuke", "active": False, "transform": {"localPosition": [0, 2, BOSS_Z]},
            "components": [{"type": "ParticleSystem", "fields": {
                "duration": 1.5, "loop": True, "playOnAwake": True, "startLifetime": 1.2, "startSpeed": 7,
                "startSize": 0.5, "startColor": "#FFE16BFF", "endAlpha": 0, "gravityModifier": 0.4,
                "maxParticles": 400, "rateOverTime": 60, "bursts": [{"time": 0, "count": 80}], "shapeAngle": 60,
                "shapeRadius": 1.0}}]}
    objects = services(game_scene()) + [
        {"name": "Directional Light", "transform": {"localEulerAngles": [50, -30, 0]},
         "components": [{"type": "Light", "fields": {"color": "#FFF4E0FF", "intensity": 1.15,
                                                    "ambient": "#A9BEDCFF", "shadowStrength": 0.45}}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"localPosition": [0, 4.5, -6],
                                                                    "localEulerAngles": [22, 0, 0]},
         "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": "#FFC48CFF",
                                                      "fieldOfView": 55, "farClipPlane": 300}},
                        {"type": "CameraBrain", "id": "brain"}, {"type": "AudioListener"}]},
        {"name": "CM vcam Battle", "components": [{"type": "VirtualCamera", "id": "vcamBattle", "fields": {
            "Priority": 10, "LookAt": {"ref": "bossLook"}, "lens": {"fieldOfView": 55, "nearClipPlane": 0.3,
                                                                   "farClipPlane": 300}}}],
         "transform": {"localPosition": [0, 4.5, -6], "localEulerAngles": [5, 0, 0]}},
        {"name": "CM vcam Boss", "components": [{"type": "VirtualCamera", "id": "vcamBoss", "fields": {
            "Priority": 0, "LookAt": {"ref": "bossLookLose"}, "lens": {"fieldOfView": 50, "nearClipPlane": 0.3,
                                                                      "farClipPlane": 300}}}],
         "transform": {"localPosition": [1.5, 6.0, BOSS_Z - 28], "localEulerAngles": [5, -10, 0]}},
        {"name": "BossLook", "id": "bossLook", "transform": {"localPosition": [0, 2.2, BOSS_Z]}},
        # The boss's victory hop is seen whole above the lose panel's card, which covers the
        # lower half of the screen: the camera looks at a point below the boss's middle.
        {"name": "BossLookLose", "id": "bossLookLose", "transform": {"localPosition": [0, -0.3, BOSS_Z]}},
        {"name": "Ground", "tag": "Ground", "layer": "Ground",
         "transform": {"localPosition": [0, -0.1, 0], "localScale": [80, 0.2, 80]},
         "components": [{"type": "MeshFilter", "fields": {"mesh": "Cube"}},
                        {"type": "MeshRenderer", "fields": {"color": "#A8DC8CFF", "castShadows": False}},
                        {"type": "BoxCollider"}]},
        mesh("Arena", "Cylinder", [0, 0.01, BOSS_Z / 2], [9, 0.01, BOSS_Z + 4], "#C5E8B0FF", shadows=False),
        turret, skins_holder, boss(), nuke, manager,
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        battle_canvas()] + feedback()
    return {"objects": objects}


if __name__ == "__main__":
    sys.exit(sync({
        "resources/Prefabs/Projectiles/small.prefab.json": dump(projectile("small", 0.35, "#FFEB3BFF", 1)),
        "resources/Prefabs/Projectiles/big.prefab.json": dump(projectile("big", 0.55, "#FF7043FF", 2)),
        "resources/Animators/Boss.controller.json": dump(boss_controller()),
        "resources/Scenes/Attack.json": dump(scene()),
    }))
