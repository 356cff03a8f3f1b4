#pragma once
// An optional tally of named objects: each one that enters this object's trigger counts
// once more under its name, shown in its label and kept in the preferences by name.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class CollectibleManager : public engine::Behaviour {
    VESKO_TYPE(CollectibleManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CollectibleManager>& t);

    std::vector<engine::Ref<engine::GameObject>> collectibles;
    // Each label is named like the object it counts.
    std::vector<engine::Ref<engine::Text>> collectibleTexts;
    engine::Ref<engine::Text> summaryText;
    std::map<std::string, int> collectedItems;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    void SaveCollectedItems();

private:
    void Refresh();
    engine::Text* LabelOf(const std::string& name) const;
};
