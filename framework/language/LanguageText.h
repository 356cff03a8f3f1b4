#pragma once
// A label that shows the localised text of its key, and follows language changes.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace VeskoFramework {

class LanguageText : public engine::Behaviour {
    VESKO_TYPE(LanguageText, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LanguageText>& t);

    std::string _key;

    void Start() override;
    void OnDestroy() override;
    void SetData();

protected:
    engine::Ref<engine::Text> _text;
    int _subscription = 0;
};

}  // namespace VeskoFramework
