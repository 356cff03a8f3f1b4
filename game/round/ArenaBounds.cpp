#include "game/round/ArenaBounds.h"

#include <algorithm>

#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

VESKO_REGISTER(ArenaBounds);

namespace {
struct Live {
    engine::Ref<ArenaBounds> arena;
};
}  // namespace

void ArenaBounds::Reflect(engine::TypeBuilder<ArenaBounds>& t) {
    t.Field("halfExtent", &ArenaBounds::halfExtent);
}

ArenaBounds* ArenaBounds::current() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    Live* live = rt ? rt->FindSingleton<Live>() : nullptr;
    return live ? live->arena.get() : nullptr;
}

void ArenaBounds::Awake() {
    // A template is not a level in play.
    if (gameObject()->isTemplate()) return;
    engine::Runtime::Current().Singleton<Live>().arena = engine::Ref<ArenaBounds>(this);
}

void ArenaBounds::OnDestroy() {
    if (current() == this) engine::Runtime::Current().Singleton<Live>().arena.reset();
}

engine::Vector3 ArenaBounds::Clamp(engine::Vector3 p, float margin) const {
    const engine::Vector3 c = transform()->position();
    // An arena narrower than twice the margin keeps it on the centre rather than flipping sides.
    const float reach = std::max(0.f, halfExtent - margin);
    p.x = std::clamp(p.x, c.x - reach, c.x + reach);
    p.z = std::clamp(p.z, c.z - reach, c.z + reach);
    return p;
}
