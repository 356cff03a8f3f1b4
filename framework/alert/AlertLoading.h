#pragma once
// The shared loading panel: a spinner over a dimmed screen with an optional message.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace VeskoFramework {

class AlertLoading : public engine::Behaviour {
    VESKO_TYPE(AlertLoading, engine::Behaviour)
public:
    // Finds "LoadingText".
    void Awake() override;
    // Activates the panel above its siblings; an empty message hides the text.
    virtual void Show(const std::string& msg);
    virtual void Hide();

    engine::Text* loadingText() const;

private:
    engine::Ref<engine::Text> _loadingText;
};

}  // namespace VeskoFramework
