#include "framework/language/LanguageRichText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

namespace VeskoFramework {

VESKO_REGISTER(LanguageRichText);

void LanguageRichText::Start() {
    // Texts of this label carry markup: it is drawn, not shown as characters.
    if (auto* text = gameObject()->GetComponent<engine::Text>()) text->supportRichText = true;
    LanguageText::Start();
}

}  // namespace VeskoFramework
