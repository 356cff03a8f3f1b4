/*
 * Answers advert requests on the desktop with a queue of delayed callbacks in place of a network.
 * Initialize and the load functions queue a lambda through SimulatedNetwork::Later, and a hook at
 * the start of a frame runs those whose time has come. A load either reports an error or hands
 * over an advert object, whose Show opens an AdvertOverlay screen once; a banner appears as soon
 * as its load answers.
 */
#include "engine/ads/MobileAds.h"

#include <utility>

#include "engine/ads/AdvertOverlay.h"
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine::ads {

namespace {
// The simulated network: answers wait here until their real-time moment, then run at the
// start of a frame.
struct SimulatedNetwork {
    struct Answer {
        double due;
        std::function<void()> fn;
    };
    // Shared with the frame hook, which holds its own reference, so the queue exists for as long
    // as either of them does.
    std::shared_ptr<std::vector<Answer>> pending = std::make_shared<std::vector<Answer>>();
    bool initialized = false;
    int served = 0;

    SimulatedNetwork() {
        Runtime& rt = Runtime::Current();
        rt.AddPhaseHook(FramePhase::FrameBegin, [q = pending, &rt] {
            const double now = rt.time().unscaledTime;
            // Due answers are moved out before any runs, because an answer may call Later, and a
            // push_back would invalidate the iterator. What it queues waits for a later frame,
            // even with a delay of 0.
            std::vector<Answer> due;
            for (auto it = q->begin(); it != q->end();) {
                if (it->due <= now + 1e-9) {
                    due.push_back(std::move(*it));
                    it = q->erase(it);
                } else {
                    ++it;
                }
            }
            for (Answer& a : due) Guard("MobileAds answer", a.fn);
        });
    }
    static SimulatedNetwork& Get() { return Runtime::Current().Singleton<SimulatedNetwork>(); }
    void Later(std::function<void()> fn) {
        // With the clock at 10 and a delay of 0.5 the answer is due at 10.5: a frame at 10.4
        // leaves it, one at 10.6 runs it.
        pending->push_back(
            {Runtime::Current().time().unscaledTime + MobileAds::LoadDelaySeconds(), std::move(fn)});
    }
    ResponseInfo Respond(const std::string& unit) {
        return ResponseInfo{"desktop-" + std::to_string(++served), "DesktopSimulation:" + unit};
    }
};

// Called when the answer runs, not when the load is requested, so a SimulatedLoadError set in
// between still applies. It also wins over the empty unit check.
std::optional<AdError> LoadError(const std::string& unit) {
    if (!MobileAds::SimulatedLoadError().empty()) return AdError{MobileAds::SimulatedLoadError()};
    if (unit.empty()) return AdError{"no advert unit id"};
    return std::nullopt;
}
}  // namespace

std::string ResponseInfo::ToString() const {
    return "{ \"ResponseId\": \"" + responseId + "\", \"Adapter\": \"" + adapter + "\" }";
}

void MobileAds::Initialize(std::function<void()> done) {
    SimulatedNetwork& net = SimulatedNetwork::Get();
    net.Later([done = std::move(done)] {
        // Set before done runs, so that done already sees IsInitialized() return true.
        SimulatedNetwork::Get().initialized = true;
        if (done) done();
    });
}

bool MobileAds::IsInitialized() {
    return SimulatedNetwork::Get().initialized;
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : unit_(std::move(adUnitId)), size_(size), position_(position) {}

BannerView::~BannerView() {
    *alive_ = false;
}

void BannerView::LoadAd(const AdRequest&) {
    if (destroyed_) return;
    ++loads_;
    std::weak_ptr<bool> alive = alive_;
    SimulatedNetwork::Get().Later([this, alive] {
        // alive is tested first because this may point to a deleted view by now; destroyed_ can be
        // read only after that. A destroyed view gets neither callback.
        if (alive.expired() || !*alive.lock() || destroyed_) return;
        if (std::optional<AdError> error = LoadError(unit_)) {
            if (OnBannerAdLoadFailed) OnBannerAdLoadFailed(*error);
            return;
        }
        loaded_ = true;
        AdvertOverlay::Instance().ShowBanner();
        if (OnBannerAdLoaded) OnBannerAdLoaded();
    });
}

void BannerView::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // A view that has not loaded leaves the shared strip alone.
    if (loaded_) AdvertOverlay::Instance().HideBanner();
    loaded_ = false;
}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
    SimulatedNetwork::Get().Later([adUnitId, done = std::move(done)] {
        if (!done) return;
        // The error lives in this scope, so the pointer is good only during the callback.
        if (std::optional<AdError> error = LoadError(adUnitId)) return done(nullptr, &*error);
        auto ad = std::make_shared<InterstitialAd>();
        ad->response_ = SimulatedNetwork::Get().Respond(adUnitId);
        done(ad, nullptr);
    });
}

void InterstitialAd::Show() {
    if (!CanShowAd()) return;
    // Set before the attempt, so an advert the overlay refuses is used up too and CanShowAd()
    // turns false.
    shown_ = true;
    // The overlay's callback may outlive whoever holds this advert.
    auto opened = OnAdFullScreenContentOpened;
    auto closedFn = OnAdFullScreenContentClosed;
    if (!AdvertOverlay::Instance().ShowInterstitial([closedFn](bool) {
            if (closedFn) closedFn();
        })) {
        if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{"another advert is showing"});
        return;
    }
    if (opened) opened();
}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
    SimulatedNetwork::Get().Later([adUnitId, done = std::move(done)] {
        if (!done) return;
        if (std::optional<AdError> error = LoadError(adUnitId)) return done(nullptr, &*error);
        auto ad = std::make_shared<RewardedAd>();
        ad->response_ = SimulatedNetwork::Get().Respond(adUnitId);
        done(ad, nullptr);
    });
}

void RewardedAd::Show(std::function<void(const Reward&)> userEarnedReward) {
    if (!CanShowAd()) return;
    shown_ = true;
    auto paid = OnAdPaid;
    auto closedFn = OnAdFullScreenContentClosed;
    if (!AdvertOverlay::Instance().ShowRewarded(
            [paid, closedFn, earned = std::move(userEarnedReward)](bool watched) {
                // Closing a 5 second video after 3 gives watched false: no reward and no payment,
                // just the close callback.
                if (watched) {
                    if (earned) earned(Reward{"coins", 1});
                    // In micros: 10000 / 1000000 is 0.01 USD.
                    if (paid) paid(AdValue{10000, "USD"});
                }
                if (closedFn) closedFn();
            })) {
        if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{"another advert is showing"});
        return;
    }
    if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
    if (OnAdImpressionRecorded) OnAdImpressionRecorded();
}

}  // namespace engine::ads
