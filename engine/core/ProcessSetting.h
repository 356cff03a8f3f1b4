#pragma once
// A static setting of a settings class: declared once, with its default beside it, and
// holding a process-local value that lives in the current runtime (so every runtime, a
// fresh process, starts from the default).
//
//   struct GameConfig {
//       static inline engine::ProcessSetting<bool> UseSound{true};
//       static inline engine::ProcessSetting<float> Width{engine::ComputedDefault,
//                                                         [] { return engine::Screen::width() * 0.5f; }};
//   };
//   GameConfig::UseSound = false;          // write
//   if (GameConfig::UseSound) ...          // read
//   GameConfig::UseSound() = false;        // the call form reads and writes the same value
//
// A computed default is evaluated when the setting is first used in a runtime.

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/core/Runtime.h"

namespace engine {

struct ComputedDefaultTag {
    explicit ComputedDefaultTag() = default;
};
inline constexpr ComputedDefaultTag ComputedDefault{};

// The current runtime's values of every setting used in it, keyed by the setting.
class ProcessSettingValues {
public:
    template <class T>
    T& Get(const void* setting, const std::function<T()>& makeDefault) {
        auto it = values_.find(setting);
        if (it == values_.end())
            it = values_.emplace(setting, std::make_unique<Slot<T>>(makeDefault())).first;
        return static_cast<Slot<T>*>(it->second.get())->value;
    }

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T>
    struct Slot : SlotBase {
        explicit Slot(T v) : value(std::move(v)) {}
        T value;
    };
    std::unordered_map<const void*, std::unique_ptr<SlotBase>> values_;
};

template <class T>
class ProcessSetting {
public:
    explicit ProcessSetting(T defaultValue) : makeDefault_([d = std::move(defaultValue)] { return d; }) {}
    ProcessSetting(ComputedDefaultTag, std::function<T()> makeDefault)
        : makeDefault_(std::move(makeDefault)) {}
    ProcessSetting(const ProcessSetting&) = delete;
    ProcessSetting& operator=(const ProcessSetting&) = delete;

    // The value in the current runtime.
    T& value() const {
        return Runtime::Current().Singleton<ProcessSettingValues>().Get<T>(this, makeDefault_);
    }
    T& operator()() const { return value(); }
    operator T&() const { return value(); }
    T* operator->() const { return &value(); }

    ProcessSetting& operator=(T v) {
        value() = std::move(v);
        return *this;
    }

    // The value a runtime starts with.
    T Default() const { return makeDefault_(); }

private:
    std::function<T()> makeDefault_;
};

}  // namespace engine
