"""Writes the framework's dialog and alert templates: the mask behind dialogs, the toast,
the shared loading panel, the confirmation alert in its landscape and portrait forms, the
development platform's banner strip, and the animators of the toast and the spinner.

They use the interface pictures and the palette of the home overlay's panels (white
rounded cards, dark slate text, green and grey pill buttons, a dark blue mask), so that a
dialog looks like the rest of the game. Deterministic; --check writes nothing and fails
when a committed file is out of date."""
import sys

from scenelib import dump, image, sync, text, ui

# The home overlay's palette.
CARD = "#FFFFFFF5"
TITLE = "#2B3350FF"
BODY = "#4A5270FF"
GREEN = "#3CCB5AFF"
GREY = "#E3E6EFFF"
GREY_TEXT = "#5B627AFF"
MASK = "#0B1224C0"
BUBBLE = "#1F2640E6"
WHITE = "#FFFFFFFF"


def template(root):
    return {"objects": [root]}


def wrapped(value, size, color, oid=None, align="MiddleCenter"):
    """A label that wraps inside its rectangle (dialog messages can be long)."""
    c = text(value, size, color, oid, align)
    c["fields"]["horizontalOverflow"] = "Wrap"
    return c


def pill(name, caption, fill, color, pos, size, oid, font=52, anchor=(0.5, 0.5)):
    """A rounded button whose first child is its caption. The alert wires its clicks
    itself when it is created."""
    return ui(name, anchor, anchor, pos, size,
              [image("rounded", fill, sliced=True, raycast=True), {"type": "Button", "id": oid}],
              [ui("Text", (0, 0), (1, 1), (0, 0), (0, 0), [text(caption, font, color)])])


def mask():
    return template(ui("CW_UIMask", (0, 0), (1, 1), (0, 0), (0, 0),
                       [image(color=MASK, raycast=True), {"type": "UIMask"}]))


def toast():
    # Two lines fit the bubble's height: a text wider than the bubble may be wraps once.
    bubble = ui("AlertBg", (0.5, 0.5), (0.5, 0.5), (0, 0), (500, 130),
                [image("rounded", BUBBLE, sliced=True)],
                [ui("MessgaeText", (0, 0), (1, 1), (0, 0), (0, 0), [wrapped("", 40, WHITE)])])
    # Low on the screen, clear of the panels in its middle.
    return template(ui("CW_Alert", (0.5, 0.27), (0.5, 0.27), (0, 0), (1000, 160),
                       [{"type": "Alert"}, {"type": "Animator", "fields": {"controllerPath": "Animators/CW_Alert"}}],
                       [bubble]))


def loading_panel():
    spinner = ui("Spinner", (0.5, 0.5), (0.5, 0.5), (0, 0), (150, 150),
                 [{"type": "Image", "fields": {"color": "#FFFFFFFF", "raycastTarget": False,
                                               "sprite": {"resource": "Textures/UI/ring"}, "type": "Filled",
                                               "fillMethod": "Radial360", "fillAmount": 0.72}},
                  {"type": "Animator", "fields": {"controllerPath": "Animators/CW_LoadingSpinner"}}])
    box = ui("Box", (0.5, 0.5), (0.5, 0.5), (0, 40), (260, 260), [image("rounded", BUBBLE, sliced=True)], [spinner])
    message = ui("LoadingText", (0.5, 0.5), (0.5, 0.5), (0, -150), (800, 70), [text("", 44, WHITE)])
    return template(ui("CW_LoadingPanel", (0, 0), (1, 1), (0, 0), (0, 0),
                       [image(color="#0B122499", raycast=True), {"type": "AlertLoading"}], [box, message]))


def alert_ok(name, card, title_y, message_box, buttons_y, wide, narrow, gap):
    """The confirmation alert: a card with a title, a message, a close control and the
    two button rows (one OK, or OK and Cancel)."""
    w, h = card
    close = ui("CloseBtn", (1, 1), (1, 1), (-70, -70), (84, 84),
               [image("disc", "#EEF0F5FF", raycast=True), {"type": "Button", "id": "closeBtn"}],
               [ui("Text", (0, 0), (1, 1), (0, 4), (0, 0), [text("\u00d7", 60, "#8A90A6FF")])])
    title = ui("TitleBg", (0.5, 0.5), (0.5, 0.5), (0, title_y), (w - 240, 100), [image(color="#FFFFFF00")],
               [ui("TitleText", (0, 0), (1, 1), (0, 0), (0, 0), [text("\u63d0\u793a", 64, TITLE)])])
    message = ui("MessageText", (0.5, 0.5), (0.5, 0.5), (0, message_box[1]), (message_box[0], message_box[2]),
                 [wrapped("", 44, BODY)])
    ok = pill("OkBtn", "\u786e\u5b9a", GREEN, WHITE, (0, buttons_y), wide, "okBtn")
    half = narrow[0] / 2 + gap / 2
    cancel = pill("CancelBtn", "\u53d6\u6d88", GREY, GREY_TEXT, (-half, buttons_y), narrow, "cancelBtn")
    ok1 = pill("OkBtn1", "\u786e\u5b9a", GREEN, WHITE, (half, buttons_y), narrow, "okBtn1")
    return template(ui(name, (0.5, 0.5), (0.5, 0.5), (0, 0), card,
                       [image("rounded", CARD, sliced=True, raycast=True),
                        {"type": "AlertOK", "id": "alert", "fields": {"CloseButton": {"ref": "closeBtn"}}},
                        {"type": "DialogShowHideScaleAnim"}, {"type": "DialogFix"}],
                       [title, message, ok, cancel, ok1, close]))


def banner():
    label = ui("Label", (0, 0), (1, 1), (0, 0), (0, 0),
               [text("\u6a2a\u5e45\u5e7f\u544a \u00b7 \u5f00\u53d1\u5e73\u53f0", 40, "#FFFFFFD9")])
    badge = ui("Badge", (0, 0.5), (0, 0.5), (80, 0), (96, 56), [image("rounded", "#FFD34DFF", sliced=True)],
               [ui("Text", (0, 0), (1, 1), (0, 0), (0, 0), [text("AD", 34, "#2B3350FF")])])
    return template(ui("BannerImage", (0, 0), (1, 0), (0, 0), (0, 150),
                       [image(color="#1F2640F2", raycast=True)], [badge, label], pivot=(0.5, 0)))


def key(t, v):
    return {"time": t, "value": v}


def toast_animator():
    fade_in = [{"path": "AlertBg", "property": "localScale", "keys": [key(0, [0.85, 0.85, 1]), key(0.15, [1.04, 1.04, 1]),
                                                                     key(0.25, [1, 1, 1])]},
               {"path": "AlertBg", "property": "color.a", "keys": [key(0, 0), key(0.15, 0.96)]},
               {"path": "AlertBg/MessgaeText", "property": "color.a", "keys": [key(0, 0), key(0.15, 1)]}]
    fade_out = [{"path": "AlertBg", "property": "localScale", "keys": [key(0, [1, 1, 1]), key(0.45, [0.9, 0.9, 1])]},
                {"path": "AlertBg", "property": "color.a", "keys": [key(0, 0.96), key(0.45, 0)]},
                {"path": "AlertBg/MessgaeText", "property": "color.a", "keys": [key(0, 1), key(0.45, 0)]}]
    return {"parameters": [],
            "clips": [{"name": "AlertAnimationIn", "loop": False, "curves": fade_in},
                      {"name": "AlertAnimationOut", "loop": False, "curves": fade_out}],
            "states": [{"name": "AlertAnimationIn", "clip": "AlertAnimationIn"},
                       {"name": "AlertAnimationOut", "clip": "AlertAnimationOut"}],
            "defaultState": "AlertAnimationIn", "transitions": []}


def spinner_animator():
    turn = [{"path": "", "property": "localEulerAngles.z", "keys": [key(0, 0), key(1, -360)]}]
    return {"parameters": [], "clips": [{"name": "Turn", "loop": True, "curves": turn}],
            "states": [{"name": "Turn", "clip": "Turn"}], "defaultState": "Turn", "transitions": []}


if __name__ == "__main__":
    sys.exit(sync({
        "resources/Prefabs/CW_UIMask.prefab.json": dump(mask()),
        "resources/Prefabs/CW_Alert.prefab.json": dump(toast()),
        "resources/Prefabs/CW_LoadingPanel.prefab.json": dump(loading_panel()),
        # Portrait: laid out on the 1080 x 1920 reference screen; landscape on 1920 x 1080.
        "resources/Prefabs/CW_PAlertOK.prefab.json": dump(
            alert_ok("CW_PAlertOK", (880, 640), 220, (760, 20, 250), -200, (460, 120), (330, 120), 40)),
        "resources/Prefabs/CW_LSAlertOK.prefab.json": dump(
            alert_ok("CW_LSAlertOK", (1040, 600), 200, (900, 20, 230), -185, (460, 120), (380, 120), 60)),
        "resources/SDKPrefabs/BannerImage.prefab.json": dump(banner()),
        "resources/Animators/CW_Alert.controller.json": dump(toast_animator()),
        "resources/Animators/CW_LoadingSpinner.controller.json": dump(spinner_animator()),
    }))
