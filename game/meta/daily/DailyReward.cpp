/*
 * Keeps one countdown and shows it on a label. Start reads the stored start of the running cycle,
 * NextFrom adds the interval to it, and Update compares the clock with the result on later frames.
 * When the time has come, Update starts a new cycle from the current moment and stores it.
 * RefreshLabel needs nextRewardTime alone, so that must be set before the label is drawn.
 */
#include "game/meta/daily/DailyReward.h"

#include <charconv>
#include <cstdio>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "framework/utility/UtilityDebug.h"

VESKO_REGISTER(DailyReward);

namespace Debug = VeskoFramework::Utility::Debug;

void DailyReward::Reflect(engine::TypeBuilder<DailyReward>& t) {
    t.Field("rewardInterval", &DailyReward::rewardInterval).Field("timerText", &DailyReward::timerText);
}

engine::DateTime DailyReward::NextFrom(engine::DateTime last) const {
    int parts[3] = {0, 0, 0};
    std::string_view rest = rewardInterval;
    bool ok = true;
    // "24:00:00" passes as 24, 0, 0. "24:00" stops at the second field, which has no colon after
    // it, and "1:2:3:4" at the third, which still has one. Empty fields and trailing letters fail
    // too, but ranges are not checked, so 90 minutes is accepted.
    for (int i = 0; i < 3 && ok; ++i) {
        const size_t colon = rest.find(':');
        const std::string_view field = rest.substr(0, colon);
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), parts[i]);
        ok = ec == std::errc() && end == field.data() + field.size() &&
             (i == 2) == (colon == std::string_view::npos);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    if (!ok) {
        Debug::LogError("DailyReward.rewardInterval is not h:m:s, a day is used: " + rewardInterval);
        // A failed parse may already have filled earlier parts: "7:x:0" leaves 7 in the first. All
        // three are therefore set again.
        parts[0] = 24;
        parts[1] = parts[2] = 0;
    }
    return last.AddHours(parts[0]).AddMinutes(parts[1]).AddSeconds(parts[2]);
}

void DailyReward::Start() {
    // Set before the early returns, so that Update skips this frame even when the stored text is
    // unusable.
    startFrame_ = engine::Time::frameCount();
    const std::string stored = engine::PlayerPrefs::GetString(kKey, "");
    // With nothing stored, the cycle counts from the earliest date, so its end is long past and
    // the label offers the reward.
    engine::DateTime last = engine::DateTime::MinValue;
    if (!stored.empty() && !engine::DateTime::TryParse(stored, last)) {
        // The next frame finds the cycle due (the next time stays the earliest) and
        // stores a fresh start over the bad text.
        Debug::LogWarning("DailyReward.Start: stored " + std::string(kKey) + " does not parse: " + stored);
        return;
    }
    try {
        // If the addition throws, nextRewardTime keeps its old value, because the assignment comes
        // after the call.
        nextRewardTime = NextFrom(last);
    } catch (const std::out_of_range&) {
        Debug::LogWarning("DailyReward.Start: stored " + std::string(kKey) + " is out of range: " + stored);
        return;
    }
    lastRewardTime = last;
    RefreshLabel();
}

void DailyReward::Update() {
    // The frame that ran Start shows what it found; a due cycle restarts from the next.
    if (engine::Time::frameCount() == startFrame_) return;
    const engine::DateTime now = engine::DateTime::Now();
    if (now >= nextRewardTime) {
        // The new cycle counts from now, not from the old due time, so an absence of several
        // intervals gives one restart and not several.
        lastRewardTime = now;
        nextRewardTime = NextFrom(lastRewardTime);
        engine::PlayerPrefs::SetString(kKey, lastRewardTime.ToString());
        GiveReward();
    }
    RefreshLabel();
}

std::string DailyReward::FormatRemaining(engine::TimeSpan span) {
    char out[16];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", span.Hours(), span.Minutes(), span.Seconds());
    return out;
}

void DailyReward::RefreshLabel() {
    engine::Text* label = timerText.get();
    if (!label) return;
    const engine::TimeSpan remaining = nextRewardTime - engine::DateTime::Now();
    label->text = remaining.TotalSeconds() <= 0 ? "Collect your daily reward!"
                                                : "Next reward in: " + FormatRemaining(remaining);
}
