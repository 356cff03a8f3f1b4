#pragma once
// One row of the leaderboard panel: rank (on a medal for the first three), name and level,
// tinted when it is the player's own.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class LeaderboardRow : public engine::Behaviour {
    VESKO_TYPE(LeaderboardRow, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LeaderboardRow>& t);

    engine::Ref<engine::Image> background;
    engine::Ref<engine::Image> medal;
    engine::Ref<engine::Text> rankText;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> levelText;
    engine::Color rowColor = engine::Color::white();
    engine::Color ownColor = engine::Color::white();
    engine::Color rankColor = engine::Color::black();
    // Gold, silver and bronze.
    std::vector<engine::Color> medalColors;

    void Set(int rank, const std::string& name, const std::string& level, bool own);
};
