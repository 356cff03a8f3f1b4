#pragma once
// Told when the element's object stops being the selected one.

#include "engine/ui/PointerEventData.h"

namespace engine {

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(PointerEventData& eventData) = 0;
};

}  // namespace engine
