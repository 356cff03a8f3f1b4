#pragma once
// The mobile advertising SDK as the game's code sees it: banners, interstitials and rewarded
// videos loaded by advert unit, answered later through callbacks. This build carries its
// desktop simulation: a load answers after MobileAds::LoadDelaySeconds of real time (or
// fails with MobileAds::SimulatedLoadError when that is set), and a shown advert is an
// AdvertOverlay screen. Main thread only; the callbacks run in later frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ProcessSetting.h"

namespace engine::ads {

struct AdRequest {
    std::vector<std::string> keywords;
    AdRequest& AddKeyword(std::string keyword) {
        keywords.push_back(std::move(keyword));
        return *this;
    }
};

struct AdError {
    std::string message;
    const std::string& GetMessage() const { return message; }
};

// Which network answered a load; its text form is what logs show.
struct ResponseInfo {
    std::string responseId;
    std::string adapter;
    std::string ToString() const;
};

struct AdValue {
    int64_t value = 0;  // micros of the currency
    std::string currencyCode;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class AdPosition { Top, Bottom };
struct AdSize {
    int width = 320;
    int height = 50;
};
inline constexpr AdSize kStandardBanner{320, 50};

class MobileAds {
public:
    MobileAds() = delete;
    // Real-time seconds a simulated load takes.
    static inline ProcessSetting<float> LoadDelaySeconds{0.5f};
    // When not empty, every simulated load fails with this message.
    static inline ProcessSetting<std::string> SimulatedLoadError{std::string()};
    // iOS: the app pauses while an advert is in the foreground. The desktop simulation
    // always holds the game under a full-screen advert.
    static inline ProcessSetting<bool> IOSAppPauseOnBackground{false};
    static void SetiOSAppPauseOnBackground(bool pause) { IOSAppPauseOnBackground() = pause; }
    // `done` runs in a later frame, once.
    static void Initialize(std::function<void()> done);
    static bool IsInitialized();
};

class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    // Loads (again) and shows the banner when the load answers.
    void LoadAd(const AdRequest& request);
    void Destroy();

    const std::string& adUnitId() const { return unit_; }
    int loadCount() const { return loads_; }
    bool IsLoaded() const { return loaded_; }

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;

private:
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    int loads_ = 0;
    bool loaded_ = false;
    bool destroyed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class InterstitialAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, const AdError*)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);

    // Ready and not yet shown: an interstitial shows once.
    bool CanShowAd() const { return !shown_ && !destroyed_; }
    void Show();
    void Destroy() { destroyed_ = true; }
    const ResponseInfo& GetResponseInfo() const { return response_; }

    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;

private:
    ResponseInfo response_;
    bool shown_ = false;
    bool destroyed_ = false;
};

class RewardedAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, const AdError*)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);

    bool CanShowAd() const { return !shown_ && !destroyed_; }
    // `userEarnedReward` runs only for a video watched to its end.
    void Show(std::function<void(const Reward&)> userEarnedReward);
    void Destroy() { destroyed_ = true; }
    const ResponseInfo& GetResponseInfo() const { return response_; }

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;

private:
    ResponseInfo response_;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace engine::ads
