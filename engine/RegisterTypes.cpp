/*
 * Hands the type descriptor of each listed engine component to the type registry, all inside the
 * initialiser of one function-local static. The first call runs the whole list and later calls
 * find the static already set. The list is written by hand, so a new component needs both its
 * include above and its own line below; nothing here picks it up by itself.
 */
#include "engine/RegisterTypes.h"

#include "engine/ads/AdvertOverlayView.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TextMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UITransition.h"

namespace engine {

// The language guards the static's initialisation: if two threads arrive together, one runs the
// list and the other waits until it is complete, so no caller returns with half the types
// registered. Should a registration throw, the static stays unset and the next call starts again
// from the top of the list. Nothing called from the list may call this function again, since
// re-entering a static's initialisation is undefined.
void RegisterTypes() {
    // Once per process: the registry keeps them for its life.
    static const bool registered = [] {
        // The lines go by class name in alphabetical order, which makes a missing one easy to
        // spot.
        TypeRegistry::Register(AdvertOverlayView::StaticType());
        TypeRegistry::Register(Animator::StaticType());
        TypeRegistry::Register(AudioListener::StaticType());
        TypeRegistry::Register(AudioSource::StaticType());
        // Base classes are entered like the others: Behaviour is what components such as a game's
        // own scripts derive from.
        TypeRegistry::Register(Behaviour::StaticType());
        TypeRegistry::Register(BoxCollider::StaticType());
        TypeRegistry::Register(Button::StaticType());
        TypeRegistry::Register(Camera::StaticType());
        TypeRegistry::Register(CameraBrain::StaticType());
        TypeRegistry::Register(Canvas::StaticType());
        TypeRegistry::Register(CanvasGroup::StaticType());
        TypeRegistry::Register(CanvasScaler::StaticType());
        TypeRegistry::Register(CapsuleCollider::StaticType());
        TypeRegistry::Register(Collider::StaticType());
        TypeRegistry::Register(EventSystem::StaticType());
        TypeRegistry::Register(GraphicRaycaster::StaticType());
        TypeRegistry::Register(GridLayoutGroup::StaticType());
        TypeRegistry::Register(Image::StaticType());
        TypeRegistry::Register(InputField::StaticType());
        TypeRegistry::Register(Light::StaticType());
        TypeRegistry::Register(Mask::StaticType());
        TypeRegistry::Register(MeshFilter::StaticType());
        TypeRegistry::Register(MeshRenderer::StaticType());
        TypeRegistry::Register(ParticleSystem::StaticType());
        TypeRegistry::Register(PlaneCollider::StaticType());
        // RectTransform derives from Transform yet comes before it, so the order of these lines
        // does not put bases first.
        TypeRegistry::Register(RectTransform::StaticType());
        TypeRegistry::Register(Rigidbody::StaticType());
        TypeRegistry::Register(ScrollRect::StaticType());
        TypeRegistry::Register(Selectable::StaticType());
        TypeRegistry::Register(Slider::StaticType());
        TypeRegistry::Register(SphereCollider::StaticType());
        TypeRegistry::Register(Text::StaticType());
        TypeRegistry::Register(TextMesh::StaticType());
        TypeRegistry::Register(Toggle::StaticType());
        TypeRegistry::Register(Transform::StaticType());
        TypeRegistry::Register(UITransition::StaticType());
        TypeRegistry::Register(VirtualCamera::StaticType());
        // The value itself carries no meaning; it gives the static something to be initialised
        // with, and the cast to void below keeps it from counting as an unused variable.
        return true;
    }();
    (void)registered;
}

}  // namespace engine
