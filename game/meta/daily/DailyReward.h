#pragma once
// A label that counts down to the next daily reward. A cycle lasts rewardInterval from
// its start, which is kept across launches under "lastRewardTime"; a cycle found due
// starts the next one at once.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/DateTime.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class DailyReward : public engine::Behaviour {
    VESKO_TYPE(DailyReward, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<DailyReward>& t);

    static constexpr const char* kKey = "lastRewardTime";

    // Hours, minutes and seconds, separated by ':'.
    std::string rewardInterval = "24:00:00";
    engine::Ref<engine::Text> timerText;
    engine::DateTime lastRewardTime;
    engine::DateTime nextRewardTime;

    void Start() override;
    void Update() override;

    // "hh:mm:ss" of a span: its hours component (whole days left out), minutes, seconds.
    static std::string FormatRemaining(engine::TimeSpan span);

private:
    engine::DateTime NextFrom(engine::DateTime last) const;
    void GiveReward() {}
    void RefreshLabel();

    long startFrame_ = -1;
};
