#pragma once
// The shared loading panel: a spinner over a dimmed screen with an optional message.

#include <string>

#include "engine/core/Ref.h"
#include "framework/ui/BaseComponent.h"

namespace engine {
class Text;
}

namespace VeskoFramework {

class AlertLoading : public BaseComponent {
    VESKO_TYPE(AlertLoading, BaseComponent)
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
