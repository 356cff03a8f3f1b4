#pragma once
// What the battle shows in answer to play, and nothing else: the boss flashing and a
// damage number rising at each hit, a light shake of the camera for big rounds, dust as
// the beaten boss falls, the win card scaling in under confetti and a shower of coins
// toward the balance during the reward's count-up, and on the first battle a hint to hold
// the fire control. No coin, stored value or outcome depends on any of it.

#include <vector>

#include "engine/camera/CameraBrain.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TextMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"

class BossDestroy;
class BossManager;

class BattleFeedback : public engine::Behaviour {
    VESKO_TYPE(BattleFeedback, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<BattleFeedback>& t);

    engine::Ref<BossDestroy> boss;
    engine::Ref<BossManager> bossManager;
    // The boss's meshes, which flash at a hit.
    engine::Ref<engine::GameObject> bossBody;
    engine::Ref<engine::CameraBrain> brain;
    std::vector<engine::Ref<engine::TextMesh>> damageTexts;
    engine::Ref<engine::ParticleSystem> fallDust;
    engine::Ref<engine::GameObject> winCard;
    // Confetti and coins, anchored at the canvas's lower left.
    std::vector<engine::Ref<engine::Image>> confetti;
    std::vector<engine::Ref<engine::Image>> coins;
    engine::Ref<engine::GameObject> coinSource;
    engine::Ref<engine::GameObject> coinTarget;
    engine::Ref<engine::GameObject> fireHint;
    engine::Ref<engine::GameObject> fireHand;
    // Rounds of at least this damage shake the camera.
    int bigDamage = 2;

    // The battle's feedback; null outside the battle.
    static BattleFeedback* instance();

    // A projectile of `damage` hit the boss at `where` (world space).
    void Hit(int damage, engine::Vector3 where);

    // Damage numbers still rising (for the screenshots and tests of the effect).
    int numbersShown() const;
    bool celebrating() const { return winAge_ >= 0; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Number {
        engine::Ref<engine::TextMesh> text;
        engine::Vector3 from;
        float age = 0;
        float size = 1;
    };
    struct Flash {
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Color rest;
    };
    struct Piece {
        engine::Vector2 from, velocity;
        float spin = 0, delay = 0;
    };
    float CanvasScale() const;
    engine::Vector2 CentreOf(engine::GameObject* go) const;
    void UpdateNumbers(float dt);
    void UpdateFlash(float dt);
    void UpdateWin(float dt);
    void UpdateHint(float dt);
    float Random();

    std::vector<Number> numbers_;
    std::vector<Flash> flashes_;
    std::vector<Piece> confettiPieces_, coinPieces_;
    size_t nextNumber_ = 0;
    float flashAge_ = -1, winAge_ = -1, hintAge_ = 0, fireHeld_ = 0;
    bool fell_ = false, hintDone_ = false;
    engine::Vector3 cardScale_{1, 1, 1};
    uint32_t rng_ = 0x2545F491u;
};
