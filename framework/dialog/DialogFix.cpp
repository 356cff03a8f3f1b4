/*
 * Scales a dialog's object once, on Awake, by the ratio of the configured reference resolution to
 * the layout size.
 */
#include "framework/dialog/DialogFix.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/dialog/DialogShowHideScaleAnim.h"

namespace VeskoFramework {

VESKO_REGISTER(DialogFix);

// Takes the larger of the two axis ratios: 2400 x 1080 gives max(1.25, 1) = 1.25. A square
// reference uses the portrait branch.
float DialogFix::GetScale() {
    const engine::Vector2& r = FrameworkConfig::ReferenceResolution();
    if (r.x > r.y) return std::max(r.x / 1920.0f, r.y / 1080.0f);
    return std::max(r.x / 1080.0f, r.y / 1920.0f);
}

void DialogFix::SetScale() {
    // The scale animation reads GetScale itself and grows from zero; setting the full size here
    // would interfere with it.
    if (gameObject()->GetComponent<DialogShowHideScaleAnim>()) return;
    float s = GetScale();
    transform()->SetLocalScale(engine::Vector3{s, s, s});
}

void DialogFix::Awake() {
    SetScale();
}

}  // namespace VeskoFramework
