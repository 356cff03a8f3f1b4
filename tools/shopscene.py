#!/usr/bin/env python3
"""Writes the character shop scene resources/Scenes/Shop.json, its entry template
resources/Prefabs/Shop/CharacterButton.prefab.json and the title screen
resources/Scenes/Menu.json. The preview skins and the long-lived services are copied from
the Game scene, so that a skin edited there looks the same in the shop. Deterministic; run
it after editing either (--check writes nothing and fails when the committed files are out
of date)."""
import json
import sys

from scenelib import call, canvas, dump, game_scene, image, label, services, sync, text, ui

# Display order and prices. A level pays about 200 coins at first and 500-1000 later:
# the second character comes after one or two levels, the last after about forty, next to
# the upgrades. The rabbit is what the level shows before anything is bought, so it is
# free: the first visit acquires and wears it.
CHARACTERS = [
    ("Rabbit", 0), ("Dog", 300), ("Pig", 600), ("Snake", 1000), ("Fish", 1500),
    ("Batman", 2500), ("Hulk", 3500), ("Panther", 5000), ("Wonder", 8000),
]

CELL = [300, 310]
SPACING = [30, 24]
GRID_TOP = 36
PANEL_HEIGHT = GRID_TOP * 2 + 3 * CELL[1] + 2 * SPACING[1]
DARK = "#3A3F58FF"


def pill_button(name, caption, sprite, anchor, pos, size, calls, font=64, oid=None):
    return ui(name, anchor, anchor, pos, size,
              [image(sprite, sliced=True, raycast=True), {"type": "Button", "fields": {"onClick": calls}}],
              [ui("Caption", (0.5, 0.5), (0.5, 0.5), (0, 4), size, [text(caption, font)])], oid=oid)


def skins(game):
    player = next(o for o in game["objects"] if o["name"] == "Player")
    holder = next(c for c in player["children"] if c["name"] == "Skins")
    by_name = {s["name"]: s for s in holder["children"]}
    out = []
    for name, _ in CHARACTERS:
        s = json.loads(json.dumps(by_name[name]))
        s["id"] = "preview" + name
        s["active"] = False
        out.append(s)
    return out


def entry_template():
    """One entry: card background, picture, name, a state badge with the price or state,
    and the outline shown while worn. The button is the card itself."""
    root = ui("CharacterButton", (0.5, 1), (0.5, 1), (0, 0), CELL,
              [image("card", sliced=True, raycast=True, oid="background"),
               {"type": "Button", "id": "button", "fields": {
                   "onClick": [call("entry", "CharacterButton", "HandleClick")]}},
               {"type": "CharacterButton", "id": "entry", "fields": {
                   "iconImage": {"ref": "icon"}, "nameText": {"ref": "name"}, "costText": {"ref": "cost"},
                   "Selected": {"resource": "Textures/UI/card_selected"},
                   "NotSelected": {"resource": "Textures/UI/card"},
                   "StateButton": {"ref": "state"},
                   "equipStateButton": {"resource": "Textures/UI/state_equip"},
                   "equippedStateButton": {"resource": "Textures/UI/state_equipped"},
                   "purchaseStateButton": {"resource": "Textures/UI/state_buy"},
                   "frame": {"ref": "frame"}}}],
              [ui("Icon", (0.5, 0.5), (0.5, 0.5), (0, 54), (164, 164), [image(oid="icon", preserve=True)]),
               ui("Name", (0.5, 0.5), (0.5, 0.5), (0, -52), (280, 56), [text("", 42, DARK, "name")]),
               ui("State", (0.5, 0.5), (0.5, 0.5), (0, -110), (228, 70),
                  [image("state_buy", sliced=True, oid="state")],
                  [ui("Cost", (0.5, 0.5), (0.5, 0.5), (0, 3), (228, 72), [text("0", 38, "#FFFFFFFF", "cost")])]),
               ui("Frame", (0, 0), (1, 1), (0, 0), (18, 18), [image("frame", "#FF9F1CFF", sliced=True)],
                  oid="frame", active=False)])
    return {"objects": [root]}


def shop_scene():
    game = game_scene()
    previews = skins(game)
    manager = {"name": "ShopManager", "components": [{"type": "ShopManager", "id": "shopManager", "fields": {
        "characters": [{"name": n, "icon": {"resource": "Textures/UI/avatar_" + n.lower()}, "unlockCost": cost}
                       for n, cost in CHARACTERS],
        "characterButtonPrefab": {"template": "Prefabs/Shop/CharacterButton"},
        "characterButtonParent": {"ref": "grid"},
        "coinText": {"ref": "coinText"},
        "gameObjects": [{"ref": s["id"]} for s in previews]}}]}
    stage = {"name": "Stage", "children": [
        {"name": "Podium", "transform": {"localPosition": [0, -0.16, 0], "localScale": [2.0, 0.16, 2.0]},
         "components": [{"type": "MeshFilter", "fields": {"mesh": "Cylinder"}},
                        {"type": "MeshRenderer", "fields": {"color": "#FFFFFFFF", "castShadows": False}}]},
        {"name": "PodiumRim", "transform": {"localPosition": [0, -0.36, 0], "localScale": [2.3, 0.1, 2.3]},
         "components": [{"type": "MeshFilter", "fields": {"mesh": "Cylinder"}},
                        {"type": "MeshRenderer", "fields": {"color": "#FFB36BFF", "castShadows": False}}]},
        {"name": "Skins", "transform": {"localEulerAngles": [0, -25, 0], "localScale": [1.6, 1.6, 1.6]},
         "children": previews}]}
    back = ui("Back", (0, 1), (0, 1), (104, -112), (132, 132),
              [image("card", sliced=True, raycast=True),
               {"type": "Button", "fields": {"onClick": [call("shopManager", "ShopManager", "GoToHome")]}}],
              [ui("Icon", (0.5, 0.5), (0.5, 0.5), (-4, 0), (80, 80), [image("back", "#5A4FCFFF")])], oid="back")
    coins = ui("CoinPill", (1, 1), (1, 1), (-200, -112), (330, 100),
               [image("rounded", "#1B2340B0", sliced=True)],
               [ui("CoinIcon", (0, 0.5), (0, 0.5), (52, 0), (78, 78), [image("coin")]),
                ui("Coins", (0.5, 0.5), (0.5, 0.5), (30, 0), (230, 90), [text("0", 56, "#FFE27AFF", "coinText")])])
    title = label("Title", "角色商店", 72, pos=(0, -112), box=(520, 120), anchor=(0.5, 1), shadow="#5A4FCF99")
    hint = label("Hint", "点击角色即可解锁或装备", 36, "#FFFFFFE6", pos=(0, -196), box=(700, 60), anchor=(0.5, 1))
    panel = ui("Panel", (0, 0), (1, 0), (0, 40), (-48, PANEL_HEIGHT),
               [image("rounded", "#FFFFFF59", sliced=True)],
               [ui("Grid", (0, 0), (1, 1), (0, 0), (0, 0),
                   [{"type": "GridLayoutGroup", "fields": {"cellSize": CELL, "spacing": SPACING,
                                                           "constraintCount": 3, "paddingTop": GRID_TOP}}],
                   oid="grid")], pivot=(0.5, 0))
    objects = services(game) + [
        {"name": "Directional Light", "transform": {"localEulerAngles": [42, 150, 0]},
         "components": [{"type": "Light", "fields": {"color": "#FFF4E0FF", "intensity": 1.15,
                                                    "ambient": "#B7B0E0FF", "shadowStrength": 0.35}}]},
        {"name": "Main Camera", "tag": "MainCamera",
         "transform": {"localPosition": [0, 3, 13], "localEulerAngles": [18.2, 180, 0]},
         "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": "#B9A8FFFF",
                                                      "fieldOfView": 40, "farClipPlane": 200}},
                        {"type": "AudioListener"}]},
        stage, manager,
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        canvas("ShopCanvas", [back, coins] + title + [hint, panel])]
    return {"objects": objects}


def menu_scene():
    game = game_scene()
    bubbles = []
    for i, (x, y, d, a) in enumerate([(-380, 640, 260, "33"), (400, 420, 340, "2A"), (-300, -520, 300, "26"),
                                      (360, -760, 220, "33"), (60, 860, 160, "40")]):
        bubbles.append(ui(f"Bubble{i + 1}", (0.5, 0.5), (0.5, 0.5), (x, y), (d, d), [image("disc", "#FFFFFF" + a)]))
    logo = ui("Logo", (0.5, 0.5), (0.5, 0.5), (0, 360), (300, 300), [image("avatar_rabbit")])
    title = label("Title", "Vesko", 190, "#FFFFFFFF", pos=(0, 110), box=(900, 240), shadow="#5A4FCF80")
    tagline = label("Tagline", "吞下一切，打败大魔王！", 52, "#5A4FCFFF", pos=(0, -30), box=(900, 90))
    play = pill_button("Play", "开始游戏", "state_equip", (0.5, 0.5), (0, -330), (600, 170),
                       [call("menuScene", "MenuScene", "Play")], font=72, oid="play")
    shop = pill_button("Shop", "商店", "state_buy", (0.5, 0.5), (0, -540), (600, 150),
                       [call("menuScene", "MenuScene", "Shop")], font=64, oid="shop")
    backdrop = ui("Backdrop", (0, 0), (1, 1), (0, 0), (0, 0), [image("backdrop")])
    objects = services(game) + [
        {"name": "Main Camera", "tag": "MainCamera",
         "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": "#8FD3FFFF"}},
                        {"type": "AudioListener"}]},
        {"name": "MenuScene", "components": [{"type": "MenuScene", "id": "menuScene"}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        canvas("MenuCanvas", [backdrop] + bubbles + [logo] + title + [tagline, play, shop, privacy_dialog()]),
        {"name": "PrivacyBanner", "components": [{"type": "PrivacyBanner", "id": "privacyBanner",
                                                  "fields": {"PolicyDialog": {"ref": "policyDialog"}}}]}]
    return {"objects": objects}


def privacy_dialog():
    """The title screen's own privacy banner: a card over a dimmed screen, shown until the
    player agrees (PrivacyBanner decides on its first frame)."""
    body = text("在开始游戏之前，请阅读我们的《隐私政策》。我们只收集游戏运行所需的信息，"
                "并会妥善保护您的个人信息。点击“同意”即表示您已阅读并同意该政策。", 40, "#4A5270FF")
    body["fields"].update({"horizontalOverflow": "Wrap", "fontStyle": "Normal", "lineSpacing": 1.15})
    card = ui("Card", (0.5, 0.5), (0.5, 0.5), (0, 0), (880, 760),
              [image("rounded", "#FFFFFFFA", sliced=True, raycast=True)],
              [ui("Title", (0.5, 0.5), (0.5, 0.5), (0, 290), (760, 100), [text("隐私政策", 64, "#2B3350FF")]),
               ui("Message", (0.5, 0.5), (0.5, 0.5), (0, 60), (760, 300), [body]),
               ui("PolicyLink", (0.5, 0.5), (0.5, 0.5), (0, -140), (420, 84),
                  [image("rounded", "#2E8BEA14", sliced=True, raycast=True),
                   {"type": "Button", "fields": {"onClick": [call("privacyBanner", "PrivacyBanner", "openPrivacy")]}}],
                  [ui("Caption", (0.5, 0.5), (0.5, 0.5), (0, 0), (420, 84), [text("查看《隐私政策》", 40, "#2E8BEAFF")])]),
               pill_button("Agree", "同意", "state_equip", (0.5, 0.5), (0, -275), (460, 130),
                           [call("privacyBanner", "PrivacyBanner", "OnAgreeButtonClicked")], font=56)])
    return ui("PolicyDialog", (0, 0), (1, 1), (0, 0), (0, 0), [image(color="#0B1224C0", raycast=True)], [card],
              oid="policyDialog")


if __name__ == "__main__":
    sys.exit(sync({
        "resources/Prefabs/Shop/CharacterButton.prefab.json": dump(entry_template()),
        "resources/Scenes/Shop.json": dump(shop_scene()),
        "resources/Scenes/Menu.json": dump(menu_scene()),
    }))
