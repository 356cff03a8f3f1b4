/*
 * Turns the persistent calls of an event from names into method pointers, and runs, writes and
 * copies them. Both AddPersistentCall and ReadCalls go through Resolve, so a call they store has a
 * type and a method, though its target may be empty. Receiver finds the component that takes a
 * call, first when one of those two sets a target and again at each run. InvokePersistent then
 * passes the fixed argument or, for a dynamic call, the event's value.
 */
#include "engine/core/ActionEvent.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
using Json = nlohmann::ordered_json;

// The keys under which a call's fixed argument may stand. WriteCalls takes its key from
// ArgKindName instead, so the two must agree for a written call to be read back.
constexpr const char* kArgKeys[] = {"bool", "int", "float", "string"};

// Does `o` take calls for `type`: it is such a component, or an object that has one.
Component* Receiver(Object* o, const TypeInfo& type) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent(type);
    if (auto* c = dynamic_cast<Component*>(o); c && c->GetType().IsA(type)) return c;
    return nullptr;
}

Json ArgToJson(const MethodArg& a) {
    switch (KindOf(a)) {
        case ArgKind::Bool:
            return std::get<bool>(a);
        case ArgKind::Int:
            return std::get<int>(a);
        case ArgKind::Float:
            return detail::FloatToJson(std::get<float>(a));
        case ArgKind::String:
            return std::get<std::string>(a);
        case ArgKind::None:
            break;
    }
    return nullptr;
}
}  // namespace

PersistentCall ActionEventBase::Resolve(const std::string& typeName, const std::string& method,
                                        MethodArg argument) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) throw std::invalid_argument("unknown component type '" + typeName + "'");
    if (!type->isComponent) throw std::invalid_argument("'" + typeName + "' is not a component type");
    auto candidates = Reflection::FindMethods(*type, method);
    if (candidates.empty())
        throw std::invalid_argument(typeName + " has no bindable method '" + method + "'");
    PersistentCall call;
    call.typeName = typeName;
    call.methodName = method;
    call.type = type;
    ArgKind given = KindOf(argument);
    // Kinds must match exactly: an int argument does not find a method that takes only a float.
    auto find = [&](ArgKind k) -> const MethodInfo* {
        for (auto* m : candidates)
            if (m->arg == k) return m;
        return nullptr;
    };
    // A fixed argument picks the overload of its own kind. Without one, an overload that takes
    // nothing wins over one that takes the event's value: a float event wired to a method with
    // both forms calls the one without a parameter, and the call becomes dynamic only if that form
    // is absent.
    if (given != ArgKind::None) {
        call.method = find(given);
        if (!call.method)
            throw std::invalid_argument(typeName + "." + method + " does not take a " + ArgKindName(given) +
                                        " argument");
        call.argument = std::move(argument);
    } else if ((call.method = find(ArgKind::None))) {
    } else if (eventArg_ != ArgKind::None && (call.method = find(eventArg_))) {
        call.dynamic = true;
    } else {
        // No form fits, so the message names the kind that the first candidate takes as a hint to
        // the author of the data.
        throw std::invalid_argument(typeName + "." + method + " takes a " +
                                    ArgKindName(candidates.front()->arg) + " argument: give one (\"" +
                                    ArgKindName(candidates.front()->arg) + "\": value)");
    }
    return call;
}

void ActionEventBase::AddPersistentCall(Object* target, const std::string& typeName,
                                        const std::string& method, MethodArg argument) {
    // Resolving and checking come before the push, so a call that is refused leaves the list as it
    // was. A null target is accepted; such a call is skipped when the event runs.
    PersistentCall call = Resolve(typeName, method, std::move(argument));
    if (target && !Receiver(target, *call.type))
        throw std::invalid_argument(detail::DescribeObject(target) + " has no " + typeName);
    call.target = Ref<Object>(target);
    calls_.push_back(std::move(call));
}

void ActionEventBase::ReadCalls(const Json& j, FieldReadContext& ctx) {
    if (!j.is_array()) detail::WrongKind(ctx, "an array of calls", j);
    // Filled aside and moved into calls_ only after the loop, so an exception from a bad entry
    // leaves the old calls in place.
    std::vector<PersistentCall> calls(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        FieldPathScope scope(ctx, i);
        const Json& c = j[i];
        if (!c.is_object()) detail::WrongKind(ctx, "a call {\"target\", \"type\", \"method\"}", c);
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& k = it.key();
            bool known = k == "target" || k == "type" || k == "method";
            for (const char* a : kArgKeys) known = known || k == a;
            // Outside strict mode an unknown key is passed over.
            if (!known && ctx.strict) ctx.Fail("a call has no key '" + k + "'");
        }
        for (const char* key : {"target", "type", "method"})
            if (!c.contains(key)) ctx.Fail(std::string("a call needs \"") + key + "\"");
        const Json& type = c["type"];
        const Json& method = c["method"];
        if (!type.is_string()) detail::WrongKind(ctx, "a type name", type);
        if (!method.is_string()) detail::WrongKind(ctx, "a method name", method);

        MethodArg arg;
        int argCount = 0;
        for (const char* key : kArgKeys) {
            auto it = c.find(key);
            if (it == c.end()) continue;
            ++argCount;
            FieldPathScope argScope(ctx, key);
            std::string k = key;
            if (k == "bool") {
                bool b = false;
                FieldCodec<bool>::Read(b, *it, ctx);
                arg = b;
            } else if (k == "int") {
                int n = 0;
                FieldCodec<int>::Read(n, *it, ctx);
                arg = n;
            } else if (k == "float") {
                float f = 0;
                FieldCodec<float>::Read(f, *it, ctx);
                arg = f;
            } else {
                std::string s;
                FieldCodec<std::string>::Read(s, *it, ctx);
                arg = std::move(s);
            }
        }
        if (argCount > 1) ctx.Fail("a call takes one argument at most");
        // Resolve knows nothing of where the call stands in the data, so its error is reported
        // again through ctx, which tracks the path.
        try {
            calls[i] = Resolve(type.get<std::string>(), method.get<std::string>(), std::move(arg));
        } catch (const std::invalid_argument& e) {
            ctx.Fail(e.what());
        }
    }
    // Targets last: a deferred target is written into its call's final place.
    calls_ = std::move(calls);
    for (size_t i = 0; i < calls_.size(); ++i) {
        FieldPathScope scope(ctx, i);
        FieldPathScope targetScope(ctx, "target");
        // A deferred assign keeps this pointer into calls_, so the list must not be resized or
        // replaced until the deferred targets have been set.
        PersistentCall* call = &calls_[i];
        auto assign = [call](Object* o) {
            // The check sits inside the assign because a target given by id may be known only when
            // the assign runs.
            if (o && !Receiver(o, *call->type))
                throw FieldError({}, detail::DescribeObject(o) + " has no " + call->typeName);
            call->target = Ref<Object>(o);
        };
        const Json& target = j[i]["target"];
        // A null target is valid data: the key must be there, but the call just stays unwired.
        if (target.is_null()) continue;
        if (target.is_string()) {
            if (!ctx.deferRef)
                ctx.Fail(
                    "a target by id names an object of the same scene or template file; there is none here");
            ctx.deferRef(target.get<std::string>(), assign);
        } else {
            detail::ReadObjectReference(target, ctx, assign);
        }
    }
}

Json ActionEventBase::WriteCalls(FieldWriteContext& ctx) const {
    Json out = Json::array();
    for (auto& call : calls_) {
        Json c = Json::object();
        c["target"] = detail::WriteObjectReference(call.target.get(), ctx);
        c["type"] = call.typeName;
        c["method"] = call.methodName;
        ArgKind k = KindOf(call.argument);
        // A dynamic call holds no argument and so gets no argument key. Reading it back into an
        // event of the same kind makes Resolve choose the event's value again.
        if (k != ArgKind::None) c[ArgKindName(k)] = ArgToJson(call.argument);
        out.push_back(std::move(c));
    }
    return out;
}

void ActionEventBase::CopyCallsFrom(const ActionEventBase& from, const FieldCopyContext& ctx) {
    calls_ = from.calls_;
    for (auto& call : calls_) {
        Object* t = call.target.get();
        // A target that the copy maps to another object is pointed there; one that maps to itself
        // stays shared with the source.
        Object* mapped = ctx.Remap(t);
        if (mapped != t) call.target = Ref<Object>(mapped);
    }
}

void ActionEventBase::InvokePersistent(const MethodArg& value) const {
    if (calls_.empty()) return;
    // A call may change the list (a scene load, a control rebuilt): run a snapshot.
    std::vector<PersistentCall> calls = calls_;
    for (auto& call : calls) {
        Object* target = call.target.get();
        if (!target) continue;  // never wired, or its object is gone
        // Looked up anew at each run, because the object may have lost the component since the
        // call was wired.
        Component* receiver = Receiver(target, *call.type);
        if (!receiver) {
            Runtime::Current().log().Warning("Persistent call " + call.typeName + "." + call.methodName +
                                             ": " + detail::DescribeObject(target) + " has no " +
                                             call.typeName);
            continue;
        }
        // Each call has its own Guard, so one that throws does not keep the next from running. For
        // a method without a parameter, call.argument is simply empty.
        Guard(kListenerOrigin, [&] { call.method->invoke(receiver, call.dynamic ? value : call.argument); });
    }
}

void FieldCodec<ActionEventBase>::Read(ActionEventBase& v, const nlohmann::ordered_json& j,
                                       FieldReadContext& ctx) {
    v.ReadCalls(j, ctx);
}
nlohmann::ordered_json FieldCodec<ActionEventBase>::Write(const ActionEventBase& v, FieldWriteContext& ctx) {
    return v.WriteCalls(ctx);
}
// The dynamic flags are copied as already resolved while eventArg_ stays as it is, so both events
// must pass the same kind of argument.
void FieldCodec<ActionEventBase>::Copy(const ActionEventBase& from, ActionEventBase& to,
                                       const FieldCopyContext& ctx) {
    to.CopyCallsFrom(from, ctx);
}

}  // namespace engine
