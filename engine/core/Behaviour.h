#pragma once
// A component that can be switched on and off and hosts routines.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour : public Component {
    VESKO_TYPE(Behaviour, Component)
public:
    void SetEnabled(bool value) { SetEnabledInternal(value); }

    // Runs the routine up to its first wait now; it goes on across frames while this
    // component's object stays active and alive.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& handle);
    void StopAllCoroutines();
};

// Calls a method of every component of the named object (how native hosts message the game).
// Returns false when no active object has that name or no component binds the method.
bool SendMessage(std::string_view objectName, std::string_view method, std::string_view text);

}  // namespace engine
