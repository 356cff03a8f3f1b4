#pragma once
// A rich-text label (markup kept) that shows the localised text of its key, and follows
// language changes.

#include "framework/language/LanguageText.h"

namespace VeskoFramework {

class LanguageRichText : public LanguageText {
    VESKO_TYPE(LanguageRichText, LanguageText)
public:
    void Start() override;
};

}  // namespace VeskoFramework
