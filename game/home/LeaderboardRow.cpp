/*
 * Fills one leaderboard row from values that Set receives ready-made, choosing colours by rank and
 * ownership. Each widget is looked up and null-checked on its own, so a row lacking one still
 * shows the rest.
 */
#include "game/home/LeaderboardRow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"

VESKO_REGISTER(LeaderboardRow);

void LeaderboardRow::Reflect(engine::TypeBuilder<LeaderboardRow>& t) {
    t.Field("background", &LeaderboardRow::background)
        .Field("medal", &LeaderboardRow::medal)
        .Field("rankText", &LeaderboardRow::rankText)
        .Field("nameText", &LeaderboardRow::nameText)
        .Field("levelText", &LeaderboardRow::levelText)
        .Field("rowColor", &LeaderboardRow::rowColor)
        .Field("ownColor", &LeaderboardRow::ownColor)
        .Field("rankColor", &LeaderboardRow::rankColor)
        .Field("medalColors", &LeaderboardRow::medalColors);
}

void LeaderboardRow::Set(int rank, const std::string& name, const std::string& level, bool own) {
    // The length of medalColors decides how many ranks get a medal: with three colours, rank 3
    // uses index 2 and rank 4 gets none. Rank 0 or below gets none either, which keeps the index
    // below in range.
    const bool medalled = rank >= 1 && rank <= static_cast<int>(medalColors.size());
    if (engine::Image* m = medal.get()) {
        m->gameObject()->SetActive(medalled);
        if (medalled) m->color = medalColors[rank - 1];
    }
    if (engine::Text* t = rankText.get()) {
        t->text = engine::ToText(rank);
        t->color = medalled ? engine::Color::white() : rankColor;
    }
    if (engine::Text* t = nameText.get()) t->text = name;
    if (engine::Text* t = levelText.get()) t->text = level;
    if (engine::Image* b = background.get()) b->color = own ? ownColor : rowColor;
}
