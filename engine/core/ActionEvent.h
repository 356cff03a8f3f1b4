#pragma once
// ActionEvent<Args...>: the event of a UI control (a button's onClick, a slider's
// onValueChanged). Code adds runtime listeners; scene data adds persistent calls, each
// naming a target, a component type, a method and an optional fixed argument:
//   "onClick": [{"target": "splash", "type": "Splash", "method": "LoadScene", "int": 1}]
// A call without an argument to a method that takes one passes the event's value.
// Invoke runs the persistent calls, then the runtime listeners; what a listener throws
// is logged and the rest still run.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

namespace engine {

struct PersistentCall {
    // A game object (its component of `type` is called) or a component.
    Ref<Object> target;
    std::string typeName;
    std::string methodName;
    MethodArg argument;    // the fixed argument; empty when there is none
    bool dynamic = false;  // passes the event's value instead
    const TypeInfo* type = nullptr;
    const MethodInfo* method = nullptr;
};

// What every ActionEvent shares: the persistent calls and their data form.
class ActionEventBase {
public:
    const std::vector<PersistentCall>& persistentCalls() const { return calls_; }
    int GetPersistentEventCount() const { return static_cast<int>(calls_.size()); }
    // Wires a call from code as scene data would. Throws std::invalid_argument for an
    // unknown type or method, or an argument the method does not take.
    void AddPersistentCall(Object* target, const std::string& typeName, const std::string& method,
                           MethodArg argument = {});
    void RemoveAllPersistentCalls() { calls_.clear(); }

    // The data form, for reflection.
    void ReadCalls(const nlohmann::ordered_json& j, FieldReadContext& ctx);
    nlohmann::ordered_json WriteCalls(FieldWriteContext& ctx) const;
    void CopyCallsFrom(const ActionEventBase& from, const FieldCopyContext& ctx);

protected:
    // eventArg: the kind of the event's one argument that methods can take, else None.
    explicit ActionEventBase(ArgKind eventArg) : eventArg_(eventArg) {}
    void InvokePersistent(const MethodArg& value) const;
    static constexpr const char* kListenerOrigin = "event listener";

private:
    PersistentCall Resolve(const std::string& typeName, const std::string& method, MethodArg argument) const;

    std::vector<PersistentCall> calls_;
    ArgKind eventArg_;
};

template <class... Args>
class ActionEvent : public ActionEventBase {
public:
    using Listener = std::function<void(Args...)>;

    ActionEvent() : ActionEventBase(EventArg()) {}

    // Returns the id that RemoveListener takes.
    int AddListener(Listener fn) {
        listeners_.push_back({nextId_, std::make_shared<Listener>(std::move(fn))});
        return nextId_++;
    }
    bool RemoveListener(int id) {
        return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
    }
    // Runtime listeners only: the persistent calls from data stay.
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) {
        InvokePersistent(ToArg(args...));
        // Listeners added or removed by a listener count from the next Invoke.
        std::vector<Entry> snapshot = listeners_;
        for (auto& e : snapshot) Guard(kListenerOrigin, [&] { (*e.fn)(args...); });
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> fn;
    };
    static constexpr ArgKind EventArg() {
        if constexpr (sizeof...(Args) == 1)
            return ArgKindOf<Args...>();
        else
            return ArgKind::None;
    }
    static MethodArg ToArg(const Args&... args) {
        if constexpr (sizeof...(Args) == 1 && EventArg() != ArgKind::None) {
            return MethodArg(std::in_place_type<std::remove_cvref_t<Args>...>, args...);
        } else {
            ((void)args, ...);
            return {};
        }
    }

    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

// Every ActionEvent reads, writes and copies its persistent calls the same way
// (defined in ActionEvent.cpp, so this header needs no JSON).
template <>
struct FieldCodec<ActionEventBase> {
    static void Read(ActionEventBase& v, const nlohmann::ordered_json& j, FieldReadContext& ctx);
    static nlohmann::ordered_json Write(const ActionEventBase& v, FieldWriteContext& ctx);
    static void Copy(const ActionEventBase& from, ActionEventBase& to, const FieldCopyContext& ctx);
};
template <class... Args>
struct FieldCodec<ActionEvent<Args...>> : FieldCodec<ActionEventBase> {};

}  // namespace engine
