#pragma once
// The "one live instance per process" rule of the game's long-lived scene components:
// the first one claims the slot and survives scene loads; a later one (the same scene
// loaded again) switches its object off at once, so that no lookup finds it, and
// destroys it. The slot lives in the current runtime, like every process-wide value.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

template <class T>
class GameSingleton {
public:
    static T* Get() {
        engine::Runtime* rt = engine::Runtime::CurrentOrNull();
        if (!rt) return nullptr;
        Slot* slot = rt->FindSingleton<Slot>();
        return slot ? slot->live.get() : nullptr;
    }

    // True when `self` is (now) the live instance; false when it has removed itself.
    static bool Claim(T* self, bool surviveSceneLoads = true) {
        Slot& slot = engine::Runtime::Current().Singleton<Slot>();
        T* live = slot.live.get();
        if (live && live != self) {
            engine::GameObject* go = self->gameObject();
            go->SetActive(false);
            engine::Destroy(go);
            return false;
        }
        slot.live = engine::Ref<T>(self);
        if (surviveSceneLoads) engine::DontDestroyOnLoad(self->gameObject());
        return true;
    }

    static void Release(T* self) {
        engine::Runtime* rt = engine::Runtime::CurrentOrNull();
        if (!rt) return;
        if (Slot* slot = rt->FindSingleton<Slot>(); slot && slot->live.get() == self) slot->live.reset();
    }

private:
    struct Slot {
        engine::Ref<T> live;
    };
};

// The "the scene's own instance" rule of a component that lives and dies with its scene (the
// round's arena and feedback, the battle's feedback): the last one woken is the one found,
// and it is forgotten when it goes.
template <class T>
class SceneInstance {
public:
    static T* Get() {
        engine::Runtime* rt = engine::Runtime::CurrentOrNull();
        Slot* slot = rt ? rt->FindSingleton<Slot>() : nullptr;
        return slot ? slot->live.get() : nullptr;
    }
    static void Set(T* self) { engine::Runtime::Current().Singleton<Slot>().live = engine::Ref<T>(self); }
    static void Clear(T* self) {
        if (Get() == self) engine::Runtime::Current().Singleton<Slot>().live.reset();
    }

private:
    struct Slot {
        engine::Ref<T> live;
    };
};
