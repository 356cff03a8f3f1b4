#!/usr/bin/env python3
"""Writes the battle scene resources/Scenes/Attack.json, its projectile templates and the
boss's animator controller. The character skins are copied from the Game scene, so that a
skin edited there looks the same in the battle. Deterministic; run it after editing either."""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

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


def ui(name, anchor_min, anchor_max, pos, size, components, children=None, oid=None, active=True, pivot=None):
    o = {"name": name, "rect": True, "layer": 5,
         "transform": {"anchorMin": anchor_min, "anchorMax": anchor_max, "anchoredPosition": pos, "sizeDelta": size},
         "components": components}
    if pivot:
        o["transform"]["pivot"] = pivot
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def label(name, text, size, color="#FFFFFFFF", pos=(0, 0), box=(600, 100), oid=None, anchor=(0.5, 0.5)):
    comp = {"type": "Text", "fields": {"text": text, "fontSize": size, "fontStyle": "Bold",
                                       "alignment": "MiddleCenter", "color": color, "raycastTarget": False}}
    if oid:
        comp["id"] = oid
    return ui(name, list(anchor), list(anchor), list(pos), list(box), [comp])


def button(name, text, color, pos, size, calls, oid=None, anchor=(0.5, 0.5), font=52, extra=None):
    comp = {"type": "Button", "fields": {"onClick": calls}}
    if oid:
        comp["id"] = oid
    children = [label("Label", text, font, box=size)]
    if extra:
        children += extra
    return ui(name, list(anchor), list(anchor), list(pos), list(size),
              [{"type": "Image", "fields": {"color": color}}, comp], children, oid=None)


def call(target, kind, method, **arg):
    c = {"target": target, "type": kind, "method": method}
    c.update(arg)
    return c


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
    game = json.load(open(os.path.join(ROOT, "resources/Scenes/Game.json")))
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
    body = {"name": "Body", "children": [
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
    health = {"name": "HealthLabel", "transform": {"localPosition": [0, 5.1, 0]},
              "components": [{"type": "TextMesh", "id": "healthText", "fields": {
                  "text": "0", "fontSize": 96, "characterSize": 0.08, "anchor": "MiddleCenter",
                  "alignment": "Center", "fontStyle": "Bold", "color": "#FFFFFFFF"}}]}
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
            "children": [body, health, explosion] + aims}


def canvas():
    ammo_small = button("SmallAmmo", "小弹", "#4FC3F7FF", [-330, 420], [240, 150],
                        [call("turret", "Turret", "SetCurrentProjectileIndex", int=0)], anchor=(0.5, 0),
                        extra=[label("Count", "0", 44, "#FFF59DFF", pos=(0, -110), box=(240, 70), oid="smallCount")])
    ammo_small["id"] = "smallButton"
    ammo_small["active"] = False
    ammo_big = button("BigAmmo", "大弹", "#FF8A65FF", [330, 420], [240, 150],
                      [call("turret", "Turret", "SetCurrentProjectileIndex", int=1)], anchor=(0.5, 0),
                      extra=[label("Count", "0", 44, "#FFF59DFF", pos=(0, -110), box=(240, 70), oid="bigCount")])
    ammo_big["id"] = "bigButton"
    ammo_big["active"] = False
    fire = ui("FireControl", [0.5, 0], [0.5, 0], [0, 260], [300, 300],
              [{"type": "Image", "fields": {"color": "#FF5252FF"}},
               {"type": "FireControl", "id": "fireControl", "fields": {
                   "onDown": [call("turret", "Turret", "Down")], "onUp": [call("turret", "Turret", "Up")]}}],
              [label("Label", "按住开火", 56, box=(300, 300))], oid="fire")
    slider = ui("HealthBar", [0.5, 1], [0.5, 1], [0, -260], [760, 56],
                [{"type": "Image", "fields": {"color": "#00000066", "raycastTarget": False}},
                 {"type": "Slider", "id": "healthSlider", "fields": {
                     "fillRect": {"ref": "healthFill"}, "minValue": 0, "maxValue": 1, "wholeNumbers": True, "value": 1,
                     "interactable": False}}],
                [ui("FillArea", [0, 0], [1, 1], [0, 0], [-12, -12], [], [
                    ui("Fill", [0, 0], [1, 1], [0, 0], [0, 0],
                       [{"type": "Image", "fields": {"color": "#FF4F6DFF", "raycastTarget": False}}], oid="healthFill")])])
    coins = ui("CoinBar", [0, 1], [0, 1], [200, -110], [320, 90],
               [{"type": "Image", "fields": {"color": "#00000055", "raycastTarget": False}}],
               [ui("Coin", [0, 0.5], [0, 0.5], [50, 0], [64, 64],
                   [{"type": "Image", "fields": {"color": "#FFD34EFF", "raycastTarget": False}}]),
                label("CoinText", "0", 48, "#FFF3B0FF", pos=(30, 0), box=(220, 90), oid="coinText")])
    win = ui("GameWin", [0, 0], [1, 1], [0, 0], [0, 0],
             [{"type": "Image", "fields": {"color": "#1A237EB0"}}],
             [label("Title", "胜利!", 130, "#FFE16BFF", pos=(0, 520), box=(900, 200)),
              ui("RewardBox", [0.5, 0.5], [0.5, 0.5], [0, 220], [560, 160],
                 [{"type": "Image", "fields": {"color": "#FFFFFF33", "raycastTarget": False}}],
                 [ui("Coin", [0, 0.5], [0, 0.5], [80, 0], [90, 90],
                     [{"type": "Image", "fields": {"color": "#FFD34EFF", "raycastTarget": False}}]),
                  label("RewardCoin", "0", 96, "#FFF3B0FF", pos=(40, 0), box=(380, 160), oid="rewardCoin")]),
              button("DoubleReward", "双倍奖励", "#66BB6AFF", [0, -60], [560, 170], [], font=60),
              button("NextLevel", "下一关", "#29B6F6FF", [0, -300], [480, 140],
                     [call("bossManager", "BossManager", "NextLevel")]),
              button("Shop", "商店", "#AB47BCFF", [0, -500], [360, 120],
                     [call("bossManager", "BossManager", "GotoMenu")], font=44)],
             oid="gameWin", active=False)
    win["children"][2]["components"][1]["id"] = "rewardButton"
    win["children"][2]["id"] = "doubleReward"
    win["children"][3]["id"] = "nextLevel"
    lose = ui("GameOver", [0, 0], [1, 1], [0, 0], [0, 0],
              [{"type": "Image", "fields": {"color": "#4A148CB0"}}],
              [label("Title", "失败了", 130, "#FF8A80FF", pos=(0, 420), box=(900, 200)),
               label("Hint", "再收集多一点弹药吧!", 56, pos=(0, 220), box=(900, 100)),
               button("Retry", "重试", "#FFA726FF", [0, -100], [480, 160],
                      [call("bossManager", "BossManager", "NextLevel")]),
               button("Shop", "商店", "#AB47BCFF", [0, -320], [360, 120],
                      [call("bossManager", "BossManager", "GotoMenu")], font=44)],
              oid="gameOver", active=False)
    lose["children"][2]["id"] = "retry"
    return {"name": "BattleCanvas", "rect": True, "layer": 5,
            "components": [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 1}},
                           {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                               "referenceResolution": [1080, 1920],
                                                               "matchWidthOrHeight": 0.5}},
                           {"type": "GraphicRaycaster"}],
            "children": [coins, slider, fire, ammo_small, ammo_big, win, lose]}


def scene():
    game = json.load(open(os.path.join(ROOT, "resources/Scenes/Game.json")))
    keep = {"GameDataManager", "AmmoManager", "VibrationManager", "SoundManager"}
    services = [json.loads(json.dumps(o)) for o in game["objects"] if o["name"] in keep]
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
    objects = services + [
        {"name": "Directional Light", "transform": {"localEulerAngles": [50, -30, 0]},
         "components": [{"type": "Light", "fields": {"color": "#FFF4E0FF", "intensity": 1.15,
                                                    "ambient": "#A9BEDCFF", "shadowStrength": 0.45}}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"localPosition": [0, 4.5, -6],
                                                                    "localEulerAngles": [22, 0, 0]},
         "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": "#FFC48CFF",
                                                      "fieldOfView": 55, "farClipPlane": 300}},
                        {"type": "CameraBrain"}, {"type": "AudioListener"}]},
        {"name": "CM vcam Battle", "components": [{"type": "VirtualCamera", "id": "vcamBattle", "fields": {
            "Priority": 10, "LookAt": {"ref": "bossLook"}, "lens": {"fieldOfView": 55, "nearClipPlane": 0.3,
                                                                   "farClipPlane": 300}}}],
         "transform": {"localPosition": [0, 4.5, -6], "localEulerAngles": [5, 0, 0]}},
        {"name": "CM vcam Boss", "components": [{"type": "VirtualCamera", "id": "vcamBoss", "fields": {
            "Priority": 0, "LookAt": {"ref": "bossLook"}, "lens": {"fieldOfView": 45, "nearClipPlane": 0.3,
                                                                  "farClipPlane": 300}}}],
         "transform": {"localPosition": [2.5, 3.5, BOSS_Z - 6], "localEulerAngles": [5, -10, 0]}},
        {"name": "BossLook", "id": "bossLook", "transform": {"localPosition": [0, 2.2, BOSS_Z]}},
        {"name": "Ground", "tag": "Ground", "layer": "Ground",
         "transform": {"localPosition": [0, -0.1, 0], "localScale": [80, 0.2, 80]},
         "components": [{"type": "MeshFilter", "fields": {"mesh": "Cube"}},
                        {"type": "MeshRenderer", "fields": {"color": "#A8DC8CFF", "castShadows": False}},
                        {"type": "BoxCollider"}]},
        mesh("Arena", "Cylinder", [0, 0.01, BOSS_Z / 2], [9, 0.01, BOSS_Z + 4], "#C5E8B0FF", shadows=False),
        turret, skins_holder, boss(), nuke, manager,
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        canvas()]
    return {"objects": objects}


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("resources/Prefabs/Projectiles/small.prefab.json", projectile("small", 0.35, "#FFEB3BFF", 1))
    write("resources/Prefabs/Projectiles/big.prefab.json", projectile("big", 0.55, "#FF7043FF", 2))
    write("resources/Animators/Boss.controller.json", boss_controller())
    write("resources/Scenes/Attack.json", scene())
