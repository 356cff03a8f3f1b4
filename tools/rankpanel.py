#!/usr/bin/env python3
"""Writes the home overlay's leaderboard panel resources/Prefabs/Rank/LeaderboardPanel.prefab.json
and its row template resources/Prefabs/Rank/LeaderboardRow.prefab.json, in the look of the
wheel's rules panel and the shop's cards. The Game scene places the panel (an instance of
the template, "LeaderboardPanel") and the home overlay's button that opens it.
Deterministic; --check writes nothing and fails when the committed files are out of date."""
import sys

from scenelib import call, dump, image, label, sync, text, ui

DARK = "#2B3350FF"
GREY = "#8A90A8FF"
ACCENT = "#5A4FCFFF"
ROW = [820, 84]
ROW_GAP = 10
ROWS = 10
# Rank, name and level columns, as offsets from the row's centre.
RANK_X, NAME_X, LEVEL_X = -350, -40, 300


def row_template():
    """One row: a light rounded strip, a medal disc behind the rank of the first three,
    the name and the level."""
    root = ui("LeaderboardRow", (0.5, 1), (0.5, 1), (0, 0), ROW,
              [image("rounded", "#F3F5FBFF", sliced=True, oid="background", ppu=2),
               {"type": "LeaderboardRow", "fields": {
                   "background": {"ref": "background"}, "medal": {"ref": "medal"},
                   "rankText": {"ref": "rank"}, "nameText": {"ref": "name"}, "levelText": {"ref": "level"},
                   "rowColor": "#F3F5FBFF", "ownColor": "#FFE9A8FF", "rankColor": "#4A5270FF",
                   "medalColors": ["#FFC23CFF", "#B4BED3FF", "#E79A5EFF"]}}],
              [ui("Medal", (0.5, 0.5), (0.5, 0.5), (RANK_X, 0), (64, 64), [image("disc", oid="medal")]),
               ui("Rank", (0.5, 0.5), (0.5, 0.5), (RANK_X, 2), (120, 70), [text("", 38, "#4A5270FF", "rank")]),
               ui("Name", (0.5, 0.5), (0.5, 0.5), (NAME_X, 2), (480, 70),
                  [text("", 40, DARK, "name", align="MiddleLeft")]),
               ui("Level", (0.5, 0.5), (0.5, 0.5), (LEVEL_X, 2), (200, 70),
                  [text("", 40, ACCENT, "level", align="MiddleRight")])])
    return {"objects": [root]}


def button(name, caption, picture, pos, size, calls, oid=None, active=True, color="#FFFFFFFF"):
    return ui(name, (0.5, 0.5), (0.5, 0.5), pos, size,
              [image(picture, color, sliced=True, raycast=True), {"type": "Button", "fields": {"onClick": calls}}],
              [ui("Caption", (0.5, 0.5), (0.5, 0.5), (0, 0), size, [text(caption, 52)])], oid=oid, active=active)


def panel_template():
    """A dimmed screen with a white card: trophy, title, column heads, the rows (or the
    loading, empty or offline text), the player's own bar, and the close control."""
    list_height = ROWS * ROW[1] + (ROWS - 1) * ROW_GAP
    heads = [label("Head" + n, t, 32, GREY, pos=(x, 478), box=(200, 50), align=a)
             for n, t, x, a in (("Rank", "排名", RANK_X, "MiddleCenter"), ("Name", "玩家", NAME_X - 140, "MiddleLeft"),
                                ("Level", "关卡", LEVEL_X, "MiddleRight"))]
    self_bar = ui("Self", (0.5, 0.5), (0.5, 0.5), (0, -548), (840, 110),
                  [image("card_selected", sliced=True)],
                  [ui("Row", (0.5, 0.5), (0.5, 0.5), (0, 0), ROW,
                      [{"type": "LeaderboardRow", "id": "selfRow", "fields": {
                          "medal": {"ref": "selfMedal"}, "rankText": {"ref": "selfRank"},
                          "nameText": {"ref": "selfName"}, "levelText": {"ref": "selfLevel"},
                          "rankColor": "#B5651DFF", "medalColors": ["#FFC23CFF", "#B4BED3FF", "#E79A5EFF"]}}],
                      [ui("Medal", (0.5, 0.5), (0.5, 0.5), (RANK_X, 0), (64, 64), [image("disc", oid="selfMedal")]),
                       ui("Rank", (0.5, 0.5), (0.5, 0.5), (RANK_X, 2), (160, 70),
                          [text("", 36, "#B5651DFF", "selfRank")]),
                       ui("Name", (0.5, 0.5), (0.5, 0.5), (NAME_X, 2), (480, 70),
                          [text("我", 40, DARK, "selfName", align="MiddleLeft")]),
                       ui("Level", (0.5, 0.5), (0.5, 0.5), (LEVEL_X, 2), (200, 70),
                          [text("", 40, "#B5651DFF", "selfLevel", align="MiddleRight")])])],
                  oid="selfBar", active=False)
    card = ui("Card", (0.5, 0.5), (0.5, 0.5), (0, 40), (900, 1460),
              [image("rounded", "#FFFFFFF5", sliced=True, raycast=True)],
              [ui("Trophy", (0.5, 0.5), (0.5, 0.5), (0, 730), (170, 170), [image("disc", "#FFC23CFF")],
                  [ui("Icon", (0.5, 0.5), (0.5, 0.5), (0, 2), (112, 112), [image("trophy")])]),
               label("Title", "关卡排行榜", 64, DARK, pos=(0, 592), box=(700, 100)),
               label("Subtitle", "比一比，谁闯得更远", 34, GREY, pos=(0, 530), box=(700, 60))]
              + heads +
              [ui("List", (0.5, 0.5), (0.5, 0.5), (0, 450), (ROW[0], list_height),
                  [{"type": "GridLayoutGroup", "fields": {"cellSize": ROW, "spacing": [0, ROW_GAP],
                                                          "constraintCount": 1}}],
                  oid="list", pivot=(0.5, 1)),
               ui("Status", (0.5, 0.5), (0.5, 0.5), (0, -20), (760, 300),
                  [text("", 44, GREY, "status")]),
               button("Retry", "重试", "state_buy", (0, -230), (360, 110),
                      [call("panel", "LeaderboardPanel", "Retry")], oid="retry", active=False),
               self_bar,
               label("Note", "每次闯关成功，排名自动更新", 30, GREY, pos=(0, -640), box=(760, 50))])
    close = button("Close", "关闭", "rounded", (0, -830), (460, 120), [call("panel", "LeaderboardPanel", "Close")],
                   color="#3CCB5AFF")
    root = ui("LeaderboardPanel", (0, 0), (1, 1), (0, 0), (0, 0),
              [{"type": "Image", "fields": {"color": "#0B1224E0", "raycastTarget": True}},
               {"type": "Canvas", "fields": {"overrideSorting": True, "sortingOrder": 20}},
               {"type": "GraphicRaycaster"},
               {"type": "LeaderboardPanel", "id": "panel", "fields": {
                   "rowTemplate": {"template": "Prefabs/Rank/LeaderboardRow"},
                   "list": {"ref": "list"}, "status": {"ref": "status"}, "retryButton": {"ref": "retry"},
                   "selfBar": {"ref": "selfBar"}, "selfRow": {"ref": "selfRow"}, "maxRows": ROWS}}],
              [card, close])
    return {"objects": [root]}


if __name__ == "__main__":
    sys.exit(sync({
        "resources/Prefabs/Rank/LeaderboardRow.prefab.json": dump(row_template()),
        "resources/Prefabs/Rank/LeaderboardPanel.prefab.json": dump(panel_template()),
    }))
