#include "hosts/desktop/HostAdvertDisplay.h"

#include "engine/core/Routine.h"
#include "framework/routines/CoroutineManager.h"

namespace hosts {

namespace {
// Unscaled time: an advert stops the game's clock on a phone, and its answer must still come.
engine::Routine AnswerAfter(float seconds, std::function<void()> answer) {
    co_await engine::WaitForSecondsRealtime(seconds);
    answer();
}
}  // namespace

void DelayedAdvertDisplay::ShowRewarded(std::function<void(bool watched)> done) {
    const bool watched = watched_;
    VeskoFramework::CoroutineManager::Instance().StartCoroutine(
        AnswerAfter(seconds_, [done = std::move(done), watched] {
            if (done) done(watched);
        }));
}

void DelayedAdvertDisplay::ShowInterstitial(bool, std::function<void()> done) {
    VeskoFramework::CoroutineManager::Instance().StartCoroutine(
        AnswerAfter(seconds_, [done = std::move(done)] {
            if (done) done();
        }));
}

}  // namespace hosts
