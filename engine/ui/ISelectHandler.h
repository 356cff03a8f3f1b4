#pragma once
// Told when the event system makes the element's object the selected one.

#include "engine/ui/PointerEventData.h"

namespace engine {

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(PointerEventData& eventData) = 0;
};

}  // namespace engine
