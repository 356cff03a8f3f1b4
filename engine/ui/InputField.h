#pragma once
// A text entry control: selecting it focuses it, and while focused it takes the
// frame's typed text and editing keys (Backspace, Delete, Left, Right, Home, End,
// Return, Escape) from the input. Each character is checked against the content type
// and the character limit. onValueChanged follows every change; onEndEdit comes when
// editing ends (Return on a single line, deselection, or Escape, which restores the
// text editing began with).

#include <string>

#include "engine/core/ActionEvent.h"
#include "engine/core/EnumNames.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;
class Graphic;

class InputField : public Selectable {
    VESKO_TYPE(InputField, Selectable)
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom
    };
    VESKO_NESTED_ENUM(ContentType, Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name,
                      EmailAddress, Password, Pin, Custom)
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
    VESKO_NESTED_ENUM(LineType, SingleLine, MultiLineSubmit, MultiLineNewline)

    static void Reflect(TypeBuilder<InputField>& t);

    Ref<Text> textComponent;
    // Shown while the text is empty.
    Ref<Graphic> placeholder;
    // 0: no limit; counts characters, not bytes.
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    std::string asteriskChar = "*";
    bool readOnly = false;
    ActionEvent<std::string> onValueChanged;
    ActionEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Keeps the characters the content type allows, up to the limit; calls
    // onValueChanged when that changes the text.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    bool isFocused() const { return focused_; }
    bool multiLine() const;
    int caretPosition() const { return caret_; }
    void ActivateInputField();
    void DeactivateInputField();

    // What the content type makes of a character typed at `pos` into `text`; 0 rejects it.
    char32_t Validate(const std::u32string& text, int pos, char32_t ch) const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnSelect(PointerEventData& eventData) override;
    void OnDeselect(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Insert(char32_t ch);
    void Changed();
    void UpdateLabel();
    void EndEdit(bool canceled);

    std::string text_;
    std::string originalText_;
    bool focused_ = false;
    int caret_ = 0;
};

}  // namespace engine
