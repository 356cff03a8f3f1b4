/*
 * Edits a UTF-8 string one code point at a time and mirrors it to a label and a placeholder. Focus
 * comes from selection or a press, and Update then applies the frame's keys and typed characters
 * at the caret while focus lasts. Typed characters and assigned text both pass through Validate,
 * which may alter or reject them. The ways out of editing meet in EndEdit, which closes the
 * session once and reports the final text.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

VESKO_REGISTER(InputField);

void InputField::Reflect(TypeBuilder<InputField>& t) {
    // "text" is bound straight to text_, so a value set through reflection skips Validate and the
    // character limit, and the label shows it only at the next UpdateLabel, for example in
    // OnEnable.
    t.Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("lineType", &InputField::lineType)
        .Field("asteriskChar", &InputField::asteriskChar)
        .Field("readOnly", &InputField::readOnly)
        .Field("text", &InputField::text_)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

namespace {
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Letters beyond ASCII (accented, CJK) count as letters for names.
bool IsLetter(char32_t c) {
    return IsAsciiLetter(c) || c >= 0xC0;
}
bool Contains(const std::u32string& s, char32_t c) {
    return s.find(c) != std::u32string::npos;
}
}  // namespace

// Restricted content types such as numbers, names and passwords stay on one line whatever lineType
// says.
bool InputField::multiLine() const {
    bool free = contentType == ContentType::Standard || contentType == ContentType::Autocorrected ||
                contentType == ContentType::Custom;
    return free && lineType != LineType::SingleLine;
}

// Judges ch against the text as it stands before insertion, with pos counted in code points. The
// result may differ from ch, so callers must store the returned character.
char32_t InputField::Validate(const std::u32string& text, int pos, char32_t ch) const {
    if (ch == '\n' || ch == '\r') return multiLine() ? ch : 0;
    if (ch < 0x20 || ch == 0x7F) return 0;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password:
        case ContentType::Custom:
            return ch;
        case ContentType::IntegerNumber:
        case ContentType::Pin:
            // A digit may not go in front of the minus sign: with "-5" and the caret at 0, typing
            // 3 would give "3-5".
            if (IsDigit(ch)) return (pos == 0 && !text.empty() && text[0] == '-') ? 0 : ch;
            if (ch == '-' && contentType == ContentType::IntegerNumber && pos == 0 && !Contains(text, '-'))
                return ch;
            return 0;
        case ContentType::DecimalNumber:
            if (IsDigit(ch)) return (pos == 0 && !text.empty() && text[0] == '-') ? 0 : ch;
            if (ch == '-' && pos == 0 && !Contains(text, '-')) return ch;
            // A comma is stored as a dot, so "3,5" becomes "3.5", and a second separator of either
            // kind is rejected.
            if ((ch == '.' || ch == ',') && !Contains(text, '.') && !Contains(text, ',')) return '.';
            return 0;
        case ContentType::Alphanumeric:
            return (IsDigit(ch) || IsAsciiLetter(ch)) ? ch : 0;
        case ContentType::Name: {
            // The start of the text counts as following a space, so the first letter is
            // capitalised too. "mary ANN" becomes "Mary Ann", while a letter after an apostrophe
            // keeps its case, as in "O'Brien".
            char32_t prev = pos > 0 && pos <= static_cast<int>(text.size()) ? text[pos - 1] : ' ';
            if (IsLetter(ch)) {
                // Words start with a capital and go on in lower case.
                bool wordStart = prev == ' ';
                if (wordStart && ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
                if (!wordStart && prev != '\'' && ch >= 'A' && ch <= 'Z') return ch - 'A' + 'a';
                return ch;
            }
            if (ch == '\'') return (pos > 0 && prev != ' ' && prev != '\'' && !Contains(text, '\'')) ? ch : 0;
            if (ch == ' ') return (pos > 0 && prev != ' ' && prev != '\'') ? ch : 0;
            return 0;
        }
        case ContentType::EmailAddress: {
            if (IsAsciiLetter(ch) || IsDigit(ch)) return ch;
            if (ch == '@') return Contains(text, '@') ? 0 : ch;
            static const std::u32string kAllowed = U"!#$%&'*+-/=?^_`{|}~";
            if (Contains(kAllowed, ch)) return ch;
            if (ch == '.') {
                char32_t prev = pos > 0 && pos <= static_cast<int>(text.size()) ? text[pos - 1] : 0;
                // Both neighbours are checked because the caret may stand in the middle of the
                // text, where a dot could double the one after it.
                char32_t next = pos < static_cast<int>(text.size()) ? text[pos] : 0;
                return (prev != '.' && next != '.') ? ch : 0;
            }
            return 0;
        }
    }
    return 0;
}

// Rebuilds the text as if typed from empty, checking each character against what was kept so far.
// For an integer field "12a-3" gives "123": the letter is refused, and so is a minus past position
// 0. Dropped characters don't count toward the limit.
void InputField::SetTextWithoutNotify(const std::string& value) {
    std::u32string in = Utf8::Decode(value), out;
    for (char32_t c : in) {
        if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit) break;
        if (char32_t v = Validate(out, static_cast<int>(out.size()), c)) out.push_back(v);
    }
    text_ = Utf8::Encode(out);
    caret_ = static_cast<int>(out.size());
    UpdateLabel();
}

void InputField::SetText(const std::string& value) {
    // The comparison uses the filtered result, so input that filters down to the current text
    // raises no event.
    std::string before = text_;
    SetTextWithoutNotify(value);
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            std::string masked;
            // The mask has one asteriskChar per character, not per byte, and only the label gets
            // it; text_ and the events carry the real text.
            size_t n = Utf8::Length(text_);
            for (size_t i = 0; i < n; ++i) masked += asteriskChar.empty() ? "*" : asteriskChar;
            label->text = masked;
        } else {
            label->text = text_;
        }
    }
    if (Graphic* ph = placeholder.get()) ph->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    // Returning early when already focused keeps originalText_ from being overwritten in mid-edit,
    // so Escape still restores the text from the start of the session.
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    originalText_ = text_;
    caret_ = static_cast<int>(Utf8::Length(text_));
}

void InputField::DeactivateInputField() {
    EndEdit(false);
}

void InputField::EndEdit(bool canceled) {
    if (!focused_) return;
    // Focus is dropped before the events fire, so a listener that deactivates or deselects the
    // field finds nothing left to end and onEndEdit isn't repeated.
    focused_ = false;
    if (canceled && text_ != originalText_) {
        text_ = originalText_;
        UpdateLabel();
        onValueChanged.Invoke(text_);
    }
    onEndEdit.Invoke(text_);
}

// A press focuses the field again after Return or Escape ended editing but left it selected.
void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == PointerEventData::InputButton::Left && IsInteractable()) ActivateInputField();
}

void InputField::OnSelect(PointerEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(PointerEventData& e) {
    EndEdit(false);
    Selectable::OnDeselect(e);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    EndEdit(false);
    Selectable::OnDisable();
}

// Inserts at the caret and reports whether the text changed. It leaves the label and
// onValueChanged to the caller, which lets Update announce several characters at once.
bool InputField::Insert(char32_t ch) {
    std::u32string cur = Utf8::Decode(text_);
    if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) return false;
    // The caret is brought back into range first, since text_ may have become shorter since it was
    // set.
    caret_ = std::clamp(caret_, 0, static_cast<int>(cur.size()));
    char32_t v = Validate(cur, caret_, ch);
    if (!v) return false;
    cur.insert(cur.begin() + caret_, v);
    ++caret_;
    text_ = Utf8::Encode(cur);
    return true;
}

void InputField::Changed() {
    UpdateLabel();
    onValueChanged.Invoke(text_);
}

void InputField::Update() {
    Selectable::Update();
    if (!focused_) return;
    // A field disabled or made non-interactable while focused ends its edit and keeps what was
    // typed.
    if (!isActiveAndEnabled() || !IsInteractable()) {
        EndEdit(false);
        return;
    }
    InputState& in = Runtime::Current().input();
    // Returns true when editing has ended and the caller must stop handling input. MultiLineSubmit
    // ends here like a single line; only MultiLineNewline inserts a break.
    auto endOrNewline = [&] {
        if (lineType == LineType::MultiLineNewline && multiLine()) {
            if (!readOnly && Insert('\n')) Changed();
            return false;
        }
        EndEdit(false);
        // Deselecting leads back to OnDeselect, whose EndEdit does nothing because focus is
        // already cleared.
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
        return true;
    };
    // Escape is tested first, so other input from the same frame is discarded along with the edit.
    if (in.KeyDown("Escape")) {
        EndEdit(true);
        return;
    }
    std::u32string cur = Utf8::Decode(text_);
    caret_ = std::clamp(caret_, 0, static_cast<int>(cur.size()));
    bool changed = false;
    auto erase = [&](int at) {
        if (readOnly || at < 0 || at >= static_cast<int>(cur.size())) return;
        cur.erase(cur.begin() + at);
        text_ = Utf8::Encode(cur);
        changed = true;
    };
    if (in.KeyDown("Backspace") && caret_ > 0) {
        erase(caret_ - 1);
        // The caret moves only if something was erased, so Backspace in a read-only field leaves
        // it in place.
        if (changed) --caret_;
    }
    if (in.KeyDown("Delete")) erase(caret_);
    if (in.KeyDown("LeftArrow") || in.KeyDown("Left")) caret_ = std::max(0, caret_ - 1);
    if (in.KeyDown("RightArrow") || in.KeyDown("Right"))
        caret_ = std::min(static_cast<int>(cur.size()), caret_ + 1);
    if (in.KeyDown("Home")) caret_ = 0;
    if (in.KeyDown("End")) caret_ = static_cast<int>(cur.size());
    // Typed text; hosts that send editing keys as characters are understood too.
    for (char32_t ch : Utf8::Decode(in.inputString())) {
        if (ch == '\b') {
            if (caret_ > 0 && !readOnly) {
                // Insert rewrites text_ without touching cur, so the working copy is decoded again
                // before erasing; a stale one would lose characters typed earlier in this loop.
                cur = Utf8::Decode(text_);
                cur.erase(cur.begin() + caret_ - 1);
                text_ = Utf8::Encode(cur);
                --caret_;
                changed = true;
            }
        } else if (ch == '\n' || ch == '\r') {
            // Pending edits are announced before the line break is handled, so onValueChanged
            // comes before onEndEdit. Clearing the flag prevents a second announcement after the
            // loop.
            if (changed) Changed();
            changed = false;
            if (endOrNewline()) return;
        } else if (!readOnly && Insert(ch)) {
            changed = true;
        }
    }
    if (changed) Changed();
    // The Return key comes last, so characters typed in the same frame are already in the text
    // that onEndEdit receives.
    if (in.KeyDown("Return") || in.KeyDown("KeypadEnter")) endOrNewline();
}

}  // namespace engine
