"""Writes the desktop advert overlays: the full-screen video (a rewarded video or an
interstitial, with its countdown, progress bar and close control) and the banner strip.

They stand in for an advertising network's adverts on the desktop, in the game's own look:
the palette and type of the home overlay, white rounded cards and pill buttons over a
dark blue backdrop. Deterministic; --check writes nothing and fails when a committed file
is out of date."""
import sys

from scenelib import dump, image, sync, text, ui

CARD = "#FFFFFFF5"
TITLE = "#2B3350FF"
BODY = "#4A5270FF"
GREEN = "#3CCB5AFF"
GOLD = "#FFD34DFF"
NIGHT = "#141B33FF"
STRIP = "#1F2640F2"
WHITE = "#FFFFFFFF"
TRACK = "#FFFFFF33"


def advert_canvas(name, order, components, children):
    """A canvas of its own above the game, the dialogs and the alerts."""
    return {"name": name, "rect": True, "layer": 5,
            "components": [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": order}},
                           {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                               "referenceResolution": [1080, 1920],
                                                               "matchWidthOrHeight": 0.5}},
                           {"type": "GraphicRaycaster"}] + components,
            "children": children}


def video():
    # The advert's own picture: a card with the advertised game's icon and pitch.
    icon = ui("Icon", (0.5, 0.5), (0.5, 0.5), (0, 170), (300, 300), [image("rounded", GOLD, sliced=True)],
              [ui("Coin", (0.5, 0.5), (0.5, 0.5), (0, 0), (200, 200), [image("coin", preserve=True)])])
    pitch = ui("Pitch", (0.5, 0.5), (0.5, 0.5), (0, -60), (760, 90),
               [text("\u7cbe\u5f69\u5c0f\u6e38\u620f\uff0c\u5f00\u5c40\u5373\u9001\u91d1\u5e01", 54, TITLE)])
    sub = ui("Sub", (0.5, 0.5), (0.5, 0.5), (0, -140), (760, 70),
             [text("\u8d85\u8fc7\u4e00\u767e\u4e07\u73a9\u5bb6\u7684\u9009\u62e9", 40, BODY)])
    get = ui("Install", (0.5, 0.5), (0.5, 0.5), (0, -270), (460, 120), [image("rounded", GREEN, sliced=True)],
             [ui("Text", (0, 0), (1, 1), (0, 0), (0, 0), [text("\u7acb\u5373\u8bd5\u73a9", 52, WHITE)])])
    card = ui("Card", (0.5, 0.5), (0.5, 0.5), (0, 40), (880, 860), [image("rounded", CARD, sliced=True)],
              [icon, pitch, sub, get])
    badge = ui("Badge", (0, 1), (0, 1), (110, -110), (120, 64), [image("rounded", GOLD, sliced=True)],
               [ui("Text", (0, 0), (1, 1), (0, 0), (0, 0), [text("AD", 36, TITLE)])])
    # The countdown pill at the top and the reward note under the card.
    count = ui("Countdown", (0.5, 1), (0.5, 1), (0, -110), (520, 96), [image("rounded", "#00000066", sliced=True)],
               [ui("Text", (0, 0), (1, 1), (0, 0), (0, 0), [text("", 42, WHITE, oid="countdownText")])])
    note = ui("Note", (0.5, 0.5), (0.5, 0.5), (0, -520), (900, 80), [text("", 44, GOLD, oid="noteText")])
    track = ui("Progress", (0.5, 0), (0.5, 0), (0, 160), (880, 28), [image("rounded", TRACK, sliced=True, ppu=4)],
               [ui("Fill", (0, 0), (1, 1), (0, 0), (0, 0),
                   [{"type": "Image", "id": "progressFill",
                     "fields": {"color": GOLD, "raycastTarget": False, "type": "Filled",
                                "fillMethod": "Horizontal", "fillAmount": 0}}])])
    close = ui("CloseBtn", (1, 1), (1, 1), (-100, -110), (104, 104),
               [image("disc", "#FFFFFFE6", raycast=True), {"type": "Button", "id": "closeBtn",
                                                           "fields": {"onClick": [{"target": "overlay",
                                                                                   "type": "AdvertOverlayView",
                                                                                   "method": "OnClose"}]}}],
               [ui("Text", (0, 0), (1, 1), (0, 4), (0, 0), [text("\u00d7", 72, TITLE)])], oid="closeObj")
    # The backdrop takes every touch: nothing reaches the game under the advert.
    return advert_canvas("AdvertVideo", 30000,
                         [{"type": "AdvertOverlayView", "id": "overlay",
                           "fields": {"countdownText": {"ref": "countdownText"}, "noteText": {"ref": "noteText"},
                                      "progressFill": {"ref": "progressFill"}, "closeButton": {"ref": "closeObj"}}}],
                         [ui("Backdrop", (0, 0), (1, 1), (0, 0), (0, 0), [image(color=NIGHT, raycast=True)]),
                          card, badge, count, note, track, close])


def banner():
    label = ui("Label", (0, 0), (1, 1), (40, 0), (-280, 0),
               [text("\u6765\u73a9\u4e00\u5c40 \u00b7 \u91d1\u5e01\u5927\u5956\u7b49\u4f60\u62ff", 36, WHITE)])
    badge = ui("Badge", (0, 0.5), (0, 0.5), (70, 0), (84, 48), [image("rounded", GOLD, sliced=True)],
               [ui("Text", (0, 0), (1, 1), (0, 0), (0, 0), [text("AD", 30, TITLE)])])
    get = ui("Open", (1, 0.5), (1, 0.5), (-110, 0), (170, 68), [image("rounded", GREEN, sliced=True)],
             [ui("Text", (0, 0), (1, 1), (0, 0), (0, 0), [text("\u6253\u5f00", 34, WHITE)])])
    strip = ui("Strip", (0, 0), (1, 0), (0, 0), (0, 100), [image(color=STRIP, raycast=True)],
               [badge, label, get], pivot=(0.5, 0))
    return advert_canvas("AdvertBanner", 29000, [], [strip])


if __name__ == "__main__":
    sys.exit(sync({
        "resources/Prefabs/Ads/AdvertVideo.prefab.json": dump({"objects": [video()]}),
        "resources/Prefabs/Ads/AdvertBanner.prefab.json": dump({"objects": [banner()]}),
    }))
