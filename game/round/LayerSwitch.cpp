/*
 * Moves collectibles between two named physics layers as they enter and leave a trigger, and sets
 * the isFalling flag that Collectible reads for its extra pull. Both events go through Switch,
 * which changes layer and flag together or, after logging an error, neither.
 */
#include "game/round/LayerSwitch.h"

#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "framework/utility/UtilityDebug.h"
#include "game/round/Collectible.h"

VESKO_REGISTER(LayerSwitch);

void LayerSwitch::Reflect(engine::TypeBuilder<LayerSwitch>& t) {
    t.Field("BeginLayer", &LayerSwitch::BeginLayer).Field("EndLayer", &LayerSwitch::EndLayer);
}

void LayerSwitch::OnTriggerEnter(engine::Collider* other) {
    Switch(other, EndLayer, true);
}

void LayerSwitch::OnTriggerExit(engine::Collider* other) {
    Switch(other, BeginLayer, false);
}

void LayerSwitch::Switch(engine::Collider* other, const std::string& layer, bool falling) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    if (!go) return;
    auto* item = go->GetComponent<Collectible>();
    if (!item) {
        // Scene data lets only collectibles reach the zone.
        VeskoFramework::Utility::Debug::LogError("LayerSwitch: '" + go->name + "' is not a collectible");
        return;
    }
    // The name is resolved before anything is changed, so a misspelt layer cannot leave an item
    // marked as falling while it is still on its former layer.
    int number = engine::Runtime::Current().settings().NameToLayer(layer);
    if (number < 0) {
        VeskoFramework::Utility::Debug::LogError("LayerSwitch: no layer '" + layer + "'");
        return;
    }
    go->SetLayer(number);
    item->isFalling = falling;
}
