#pragma once
// Told on a press that may become a drag of the element, before the drag threshold is passed.

#include "engine/ui/PointerEventData.h"

namespace engine {

class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
