/*
 * Which camera is live is held only in the two Priority values: Start gives camera1 the 10, and
 * OnClick reads the priorities to find the one to hand over from.
 */
#include "game/round/VirtualCameraSwitcher.h"

#include "engine/core/Reflect.h"
#include "game/sound/SoundManager.h"

VESKO_REGISTER(VirtualCameraSwitcher);

void VirtualCameraSwitcher::Reflect(engine::TypeBuilder<VirtualCameraSwitcher>& t) {
    t.Field("camera1", &VirtualCameraSwitcher::camera1)
        .Field("camera2", &VirtualCameraSwitcher::camera2)
        .Method("OnClick", &VirtualCameraSwitcher::OnClick);
}

void VirtualCameraSwitcher::Start() {
    if (engine::VirtualCamera* c = camera1.get()) c->Priority = 10;
    if (engine::VirtualCamera* c = camera2.get()) c->Priority = 0;
}

void VirtualCameraSwitcher::OnClick() {
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlayButtonSound(sound->button);
    engine::VirtualCamera* a = camera1.get();
    engine::VirtualCamera* b = camera2.get();
    engine::VirtualCamera* live = nullptr;
    engine::VirtualCamera* other = nullptr;
    // Exactly 10 marks the live camera, so a priority changed elsewhere to another value is not
    // recognised; if neither has 10, the click only makes its sound.
    if (a && a->Priority == 10) {
        live = a;
        other = b;
    } else if (b && b->Priority == 10) {
        live = b;
        other = a;
    }
    if (!live) return;
    live->Priority = 0;
    if (other) other->Priority = 10;
}
