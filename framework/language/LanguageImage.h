#pragma once
// An image that shows the game's localised picture of its key, and follows language
// changes.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

namespace VeskoFramework {

class LanguageImage : public engine::Behaviour {
    VESKO_TYPE(LanguageImage, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LanguageImage>& t);

    std::string _key;
    // Resize the element to the picture's own size.
    bool _nativeSize = true;

    void Start() override;
    void OnDestroy() override;
    void SetData();

private:
    engine::Ref<engine::Image> _image;
    int _subscription = 0;
};

}  // namespace VeskoFramework
