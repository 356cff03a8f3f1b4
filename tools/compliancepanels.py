#!/usr/bin/env python3
"""Writes the SDK's compliance dialogs, each in its landscape ("LS") and portrait ("P")
form, under resources/SDKPrefabs/: the privacy consent, its second-chance confirmation,
the privacy text and user-terms readers (Privacy/), the real-name form (RealName/) and the
age-rating notice with its badge (Age/), plus the notice texts resources/SDKLanguage/Age_*.txt.

The dialogs look up their parts by child name, so the names here are fixed; everything
else (sizes, colours, texts) follows the home overlay's cards: a white rounded card, a dark
title, grey body text and pill buttons, green for the step forward. Texts come from the
SDK language files by key; the Chinese text written here shows until the key is read.
Deterministic; --check writes nothing and fails when the committed files are out of date."""
import sys

from scenelib import dump, sync, text, ui

TITLE = "#2B3350FF"
BODY = "#4A5270FF"
LINK = "#2E8BEAFF"
GREEN = "#3CCB5AFF"
GREY = "#A9AFC2FF"
FIELD = "#EEF0F6FF"
PLACEHOLDER = "#9AA0B5FF"

# Reference canvases: portrait 1080 x 1920, landscape 1920 x 1080.
FORMS = {"P": {"wide": False}, "LS": {"wide": True}}


def card(name, size, components, children):
    """The dialog's own object: a rounded card in the middle of the dialog canvas that
    grows in and shrinks out."""
    comps = [{"type": "Image", "fields": {"color": "#FFFFFFFA", "raycastTarget": True,
                                          "sprite": {"resource": "Textures/UI/rounded"}, "type": "Sliced"}},
             {"type": "DialogShowHideScaleAnim"}] + components
    return ui(name, (0.5, 0.5), (0.5, 0.5), (0, 0), size, comps, children)


def localised(name, key, value, size, color, pos, box, align="MiddleCenter", wrap=False, anchor=(0.5, 0.5)):
    """A label whose text follows the language files (key), written in Chinese until then."""
    t = text(value, size, color, align=align)
    if wrap:
        t["fields"]["horizontalOverflow"] = "Wrap"
        t["fields"]["fontStyle"] = "Normal"
        t["fields"]["lineSpacing"] = 1.15
    return ui(name, anchor, anchor, pos, box, [t, {"type": "LanguageText", "fields": {"_key": key}}])


def pill(name, key, caption, color, pos, size, font=52):
    """A rounded button with its caption as the first child (where a label is looked for)."""
    return ui(name, (0.5, 0.5), (0.5, 0.5), pos, size,
              [{"type": "Image", "fields": {"color": color, "raycastTarget": True,
                                            "sprite": {"resource": "Textures/UI/rounded"}, "type": "Sliced"}},
               {"type": "Button"}],
              [localised("Caption", key, caption, font, "#FFFFFFFF", (0, 0), size)])


def link(name, key, caption, pos, size):
    """A text button in the link colour."""
    return ui(name, (0.5, 0.5), (0.5, 0.5), pos, size,
              [{"type": "Image", "fields": {"color": "#2E8BEA14", "raycastTarget": True,
                                            "sprite": {"resource": "Textures/UI/rounded"}, "type": "Sliced"}},
               {"type": "Button"}],
              [localised("Caption", key, caption, 40, LINK, (0, 0), size)])


def scroll_view(pos, size, content_children, content_text=True):
    """ScrollView/Viewport/Content, vertical only, clipped by the viewport; the content is
    anchored to the top and grows downwards (the dialogs set its height)."""
    w, h = size
    content = []
    if content_text:
        t = text("", 38, BODY, align="UpperLeft")
        t["fields"].update({"horizontalOverflow": "Wrap", "fontStyle": "Normal", "lineSpacing": 1.2})
        content.append(ui("ContentText", (0, 1), (1, 1), (0, -20), (-56, h), [t], pivot=(0.5, 1)))
    content += content_children
    return ui("ScrollView", (0.5, 0.5), (0.5, 0.5), pos, size,
              [{"type": "Image", "fields": {"color": "#F4F5FAFF", "raycastTarget": True,
                                            "sprite": {"resource": "Textures/UI/rounded"}, "type": "Sliced"}},
               {"type": "ScrollRect", "fields": {"content": {"ref": "content"}, "viewport": {"ref": "viewport"},
                                                 "horizontal": False, "vertical": True,
                                                 "movementType": "Clamped"}}],
              [ui("Viewport", (0, 0), (1, 1), (0, 0), (-24, -24),
                  [{"type": "Image", "fields": {"color": "#FFFFFFFF", "raycastTarget": True}},
                   {"type": "Mask", "fields": {"showMaskGraphic": False}}],
                  [ui("Content", (0, 1), (1, 1), (0, 0), (0, h - 24), [], content, oid="content", pivot=(0.5, 1))],
                  oid="viewport")])


def title(key, value, y, size=64):
    return localised("Title", key, value, size, TITLE, (0, y), (900, 100))


def privacy_panel(wide):
    w, h = (1240, 820) if wide else (920, 1000)
    body_w = w - 120
    top = h / 2
    body_h = 280 if wide else 340
    links_y = -h / 2 + (300 if wide else 320)
    children = [
        # The longest title of the dialogs (in English above all): a size smaller.
        title("sdk_privacy_title", "用户协议与隐私政策", top - 90, 54),
        localised("Message", "sdk_privacy_content",
                  "欢迎来到 Vesko！我们非常重视您的个人信息和隐私保护。在您开始游戏前，请仔细阅读"
                  "《用户协议》与《隐私政策》，了解我们如何收集、使用和保护您的信息。",
                  40, BODY, (0, top - 170 - body_h / 2), (body_w, body_h), align="UpperLeft", wrap=True),
        link("PrivacyBtn", "sdk_privacy_policy", "《隐私政策》", (-200, links_y), (340, 90)),
        link("TermsBtn", "sdk_user_terms", "《用户协议》", (200, links_y), (340, 90)),
        pill("CancelBtn", "sdk_disagree", "不同意", GREY, (-210, -h / 2 + 130), (380, 120)),
        pill("OKBtn", "sdk_agree", "同意", GREEN, (210, -h / 2 + 130), (380, 120)),
    ]
    return card("PrivacyPanel", (w, h), [{"type": "PrivacyPanel"}], children)


def confirm_panel(wide):
    w, h = (1120, 700) if wide else (940, 880)
    children = [
        title("sdk_privacy_confirm_title", "温馨提示", h / 2 - 90),
        localised("Message", "sdk_privacy_confirm_content",
                  "您需要同意《用户协议》与《隐私政策》后才能开始游戏。\n若您不同意，将无法使用本游戏的服务。",
                  42, BODY, (0, 40 if wide else 60), (w - 140, 300 if wide else 420), wrap=True),
        # Captions a size smaller than the other dialogs': the English ones are long.
        pill("CancelBtn", "sdk_privacy_confirm_exit", "退出游戏", GREY, (-215, -h / 2 + 130), (400, 120), font=42),
        pill("OKBtn", "sdk_privacy_confirm_ok", "同意并继续", GREEN, (215, -h / 2 + 130), (400, 120), font=42),
    ]
    return card("PrivacyConfirmPanel", (w, h), [{"type": "PrivacyConfirmPPanel"}], children)


def reader_panel(name, kind, key, caption, wide, pages):
    """A reading dialog: a title, a tall scroll view and one button to close it."""
    w, h = (1500, 1000) if wide else (1060, 1780)
    view_w = 1044 if pages else w - 100
    view_h = h - 330
    extra = []
    if pages:
        # The pages stack from the top in their order; each is sized to its picture when it arrives.
        extra = [ui(str(i), (0.5, 1), (0.5, 1), (0, 0), (1020, 0),
                    [{"type": "Image", "fields": {"color": "#FFFFFFFF"}}], pivot=(0.5, 1)) for i in range(3)]
    children = [
        title(key, caption, h / 2 - 80),
        scroll_view((0, 10), (view_w, view_h), extra, content_text=not pages),
        pill("OKBtn", "sdk_i_know", "我知道了", GREEN, (0, -h / 2 + 95), (460, 120)),
    ]
    return card(name, (w, h), [{"type": kind}], children)


def age_panel(wide):
    w, h = (1240, 880) if wide else (920, 1160)
    children = [
        title("sdk_age_title", "适龄提示", h / 2 - 90),
        scroll_view((0, 10), (w - 100, h - 340), []),
        pill("CloseBtn", "sdk_i_know", "我知道了", GREEN, (0, -h / 2 + 100), (460, 120)),
    ]
    return card("AgePanel", (w, h), [{"type": "AgePanel"}], children)


def field(name, key, hint, pos, size, limit, kind):
    """A text entry: a light rounded well, the typed text and a grey hint while empty."""
    t = text("", 44, TITLE, align="MiddleLeft")
    t["fields"]["fontStyle"] = "Normal"
    p = text(hint, 42, PLACEHOLDER, align="MiddleLeft")
    p["fields"]["fontStyle"] = "Normal"
    return ui(name, (0.5, 0.5), (0.5, 0.5), pos, size,
              [{"type": "Image", "fields": {"color": FIELD, "raycastTarget": True,
                                            "sprite": {"resource": "Textures/UI/rounded"}, "type": "Sliced"}},
               {"type": "InputField", "fields": {"textComponent": {"ref": name + "Text"},
                                                 "placeholder": {"ref": name + "Hint"},
                                                 "characterLimit": limit, "contentType": kind}}],
              [ui("Placeholder", (0, 0), (1, 1), (0, 0), (-60, 0),
                  [dict(p, id=name + "Hint"), {"type": "LanguageText", "fields": {"_key": key}}]),
               ui("Text", (0, 0), (1, 1), (0, 0), (-60, 0), [dict(t, id=name + "Text")])])


def realname_panel(wide):
    w, h = (1240, 900) if wide else (920, 1000)
    fw = w - 160
    y0 = 60 if wide else 10
    children = [
        title("sdk_realname_title", "实名认证", h / 2 - 90),
        localised("Message", "sdk_realname_tip",
                  "根据国家有关规定，游戏用户需使用有效身份证件进行实名认证。认证通过后即可开始游戏。",
                  38 if wide else 36, BODY, (0, h / 2 - 250 if wide else h / 2 - 260), (fw, 180), wrap=True),
        field("NameInput", "sdk_realname_name_hint", "请输入真实姓名", (0, y0), (fw, 120), 30, "Standard"),
        field("IDCardInput", "sdk_realname_idcard_hint", "请输入身份证号码", (0, y0 - 160), (fw, 120), 18,
              "Alphanumeric"),
        pill("ConfirmBtn", "sdk_realname_confirm", "提交认证", GREEN, (0, -h / 2 + 110), (500, 120)),
        # Closing the form (the dialog's own close control) leaves the player unverified;
        # the platform asks again at the next start.
        ui("CloseBtn", (1, 1), (1, 1), (-70, -70), (88, 88),
           [{"type": "Image", "fields": {"color": "#E4E7F0FF", "raycastTarget": True,
                                         "sprite": {"resource": "Textures/UI/disc"}}},
            {"type": "Button", "id": "realNameClose"}],
           [ui("Cross", (0.5, 0.5), (0.5, 0.5), (0, 2), (88, 88), [text("×", 60, PLACEHOLDER)])]),
    ]
    return card("RealNamePanel", (w, h), [{"type": "RealNamePanel", "fields": {"CloseButton": {"ref": "realNameClose"}}}],
                children)


AGE_TEXT = {
    "ChineseSimplified": (
        '1. 本游戏是一款休闲益智类游戏，适用于年满##AGE##周岁及以上的用户，建议未成年人在家长监护下使用游戏产品。\n'
        '2. 本游戏基于架空的故事背景和幻想世界观，不与现实生活相关联。游戏画面色彩明快，角色造型卡通可爱，没有血腥暴力的内容。\n'
        '3. 本游戏中有用户实名认证系统，认证为未成年人的用户将接受以下管理：游戏中不提供付费服务；每日游戏时长受到限制，国家法定节假日及周末另有规定。\n'
        '4. 本游戏以收集与战斗为核心玩法，有助于锻炼玩家的反应能力与策略思考能力。\n'),
    "English": (
        '1. This is a casual puzzle game for players aged ##AGE## and over. Minors should play under the guidance of a parent or guardian.\n'
        '2. The game is set in an invented world with no link to real life. Its pictures are bright and its characters cartoon-like; it has no blood or violence.\n'
        "3. The game verifies each player's identity. Players verified as minors can buy nothing in the game, and their daily playing time is limited, with separate rules for weekends and public holidays.\n"
        '4. Collecting and battling are at the heart of the game, training quick reactions and planning.\n'),
}


def files():
    out = {}
    for form, opts in FORMS.items():
        wide = opts["wide"]
        out[f"resources/SDKPrefabs/Privacy/Privacy{form}Panel.prefab.json"] = dump({"objects": [privacy_panel(wide)]})
        out[f"resources/SDKPrefabs/Privacy/PrivacyConfirm{form}Panel.prefab.json"] = dump(
            {"objects": [confirm_panel(wide)]})
        out[f"resources/SDKPrefabs/Privacy/PrivacyDetail{form}Panel.prefab.json"] = dump(
            {"objects": [reader_panel("PrivacyDetailPanel", "PrivacyDetailPPanel", "sdk_privacy_detail_title",
                                      "隐私政策", wide, False)]})
        out[f"resources/SDKPrefabs/Privacy/TermsDetail{form}Panel.prefab.json"] = dump(
            {"objects": [reader_panel("TermsDetailPanel", "TermsDetailPanel", "sdk_terms_detail_title", "用户协议",
                                      wide, True)]})
        out[f"resources/SDKPrefabs/RealName/RealName{form}Panel.prefab.json"] = dump(
            {"objects": [realname_panel(wide)]})
        out[f"resources/SDKPrefabs/Age/Age{form}Panel.prefab.json"] = dump({"objects": [age_panel(wide)]})
    for language, notice in AGE_TEXT.items():
        out[f"resources/SDKLanguage/Age_{language}.txt"] = notice
    return out


if __name__ == "__main__":
    sys.exit(sync(files()))
