/*
 * Plays a launch sound on activation, chosen by comparing audioClipIndex with 1 and 2; an
 * activation with no sound manager stays silent, and projectileName and audioSource are merely
 * published to reflection here.
 */
#include "game/battle/Projectile.h"

#include "engine/core/Reflect.h"
#include "game/sound/SoundManager.h"

VESKO_REGISTER(Projectile);

void Projectile::Reflect(engine::TypeBuilder<Projectile>& t) {
    t.Field("projectileName", &Projectile::projectileName)
        .Field("audioClipIndex", &Projectile::audioClipIndex)
        .Field("audioSource", &Projectile::audioSource);
}

void Projectile::OnEnable() {
    Mardel::SoundManager* sound = Mardel::SoundManager::Instance();
    if (!sound) return;
    if (audioClipIndex == 1)
        sound->PlaySound(sound->Bulitt1);
    else if (audioClipIndex == 2)
        sound->PlaySound(sound->Bulitt2);
}
