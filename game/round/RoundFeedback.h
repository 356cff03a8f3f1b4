#pragma once
// What the round shows in answer to play, and nothing else: a spark burst and a "+5"
// flying to the coin pill for each catch, a pop of the character and a flash of the
// growth ring when the hole grows, the bar of items left, a pointer at the screen's edge
// toward the nearest item when none is in view, the drag hint of the first level, and
// the banner in the second between the level's end and the battle. No coin, stored value
// or outcome depends on any of it.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class RoundFeedback : public engine::Behaviour {
    VESKO_TYPE(RoundFeedback, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<RoundFeedback>& t);

    engine::Ref<engine::GameObject> player;
    // Popped on growth; the player's own scale is the growth and stays untouched.
    engine::Ref<engine::GameObject> skins;
    engine::Ref<engine::ParticleSystem> catchBurst;
    engine::Ref<engine::ParticleSystem> growBurst;
    engine::Ref<engine::GameObject> coinPill;
    // Labels taken in turn for the flying "+5"; anchored at the canvas's lower left.
    std::vector<engine::Ref<engine::Text>> coinLabels;
    engine::Ref<engine::Image> ringFlash;
    // Shown while the level is played, not over the home overlay.
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::Image> progressFill;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::Text> bannerText;
    // Anchored at the canvas's lower left, pointing up at rotation 0.
    engine::Ref<engine::GameObject> edgeArrow;
    engine::Ref<engine::GameObject> dragHint;
    engine::Ref<engine::GameObject> dragHand;
    float coinFlightTime = 0.55f;
    int catchSparks = 14;

    // The feedback of the round being played; null between rounds.
    static RoundFeedback* instance();

    // An item swallowed at `where` (world space), paying `coins`.
    void Caught(engine::Vector3 where, int coins);
    // The hole has just grown.
    void Grew();

    // Flights of "+5" under way (for the screenshots and tests of the effect).
    int flightsUnderWay() const { return static_cast<int>(flights_.size()); }
    bool arrowShown() const;
    bool bannerShown() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Flight {
        engine::Ref<engine::Text> label;
        engine::Vector2 from;  // canvas units from the lower left
        float age = 0;
    };
    float CanvasScale() const;
    engine::Vector2 CoinPillAt() const;
    void UpdateFlights(float dt);
    void UpdateProgress();
    void UpdateArrow();
    void UpdateHint(float dt);
    void UpdateBanner(float dt);

    std::vector<Flight> flights_;
    size_t nextLabel_ = 0;
    float popAge_ = -1, flashAge_ = -1, coinPulseAge_ = -1, bannerAge_ = -1, hintAge_ = 0;
    float dragHeld_ = 0;
    bool hintDone_ = false;
    engine::Vector3 skinsScale_{1, 1, 1};
    engine::Vector3 pillScale_{1, 1, 1};
};
