#pragma once
// A press-and-hold control: runs its onDown calls when the pointer goes down on it and
// its onUp calls when that pointer is lifted (wherever it is by then), as the battle's
// fire control needs to start and stop the turret.

#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

class FireControl : public engine::Behaviour,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
    VESKO_TYPE(FireControl, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<FireControl>& t);

    engine::ActionEvent<> onDown;
    engine::ActionEvent<> onUp;

    bool held() const { return held_; }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // A control switched off while held lets go, or the turret would fire on unattended.
    void OnDisable() override;

private:
    bool held_ = false;
};
