/*
 * Keeps the host bridge of the current runtime and, while an answer log is set, puts a
 * LoggedBridge in front of it. Callers get one or the other from Current. The logged bridge turns
 * each call into a line of text. When recording it calls the host and logs the answer under that
 * text; when replaying it looks the text up and leaves the host alone. Host messages take the
 * opposite way, through the main-thread queue to engine::SendMessage. Use must come before Current
 * even for a replay, since Current returns null without a host.
 */
#include "sdk/android/JavaBridge.h"

#include <cstdio>
#include <map>

#include "engine/core/Behaviour.h"
#include "engine/core/ProcessSetting.h"
#include "engine/replay/HostAnswerLog.h"
#include "framework/routines/MainThreadQueue.h"

namespace VeskoSDK {

namespace {

engine::ProcessSetting<std::shared_ptr<JavaBridge>> currentBridge{nullptr};

// A replay's stand-in for an object the host handed out in the recorded session.
class RecordedObject final : public JavaObject {
public:
    explicit RecordedObject(std::uint64_t id) : id(id) {}
    const std::uint64_t id;
};

// Quotes and backslashes are escaped so that a text cannot run into its neighbours: the single
// argument a", "b stays different from the two arguments a and b.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Stands between the SDK and the host while a session is recorded or replayed. Objects
// are known by their number in the session, so that a replay's stand-ins answer to the
// same calls as the host's objects did.
class LoggedBridge final : public JavaBridge {
public:
    explicit LoggedBridge(engine::HostAnswerLog& log) : log_(log) {}

    engine::HostAnswerLog& log() const { return log_; }

    // The call text is the key a replay searches by, so recording and replay must build it alike.
    // A call without arguments reads "static com.util.JniUtil.getChannel()Ljava/lang/String; ()".
    JavaValue CallStatic(std::string_view className, std::string_view method, std::string_view signature,
                         const std::vector<JavaValue>& args) override {
        return Answer("static " + std::string(className) + "." + std::string(method) +
                          std::string(signature) + " " + Args(args),
                      [&](JavaBridge& host) { return host.CallStatic(className, method, signature, args); });
    }
    JavaValue GetStaticField(std::string_view className, std::string_view field,
                             std::string_view signature) override {
        return Answer(
            "field " + std::string(className) + "." + std::string(field) + " " + std::string(signature),
            [&](JavaBridge& host) { return host.GetStaticField(className, field, signature); });
    }
    JavaValue Call(const JavaRef& target, std::string_view method, std::string_view signature,
                   const std::vector<JavaValue>& args) override {
        return Answer(
            "call " + Object(target) + "." + std::string(method) + std::string(signature) + " " + Args(args),
            [&](JavaBridge& host) { return host.Call(target, method, signature, args); });
    }
    std::string Kind() const override {
        std::shared_ptr<JavaBridge> host = currentBridge();
        return host ? host->Kind() : "none";
    }

private:
    // Both modes behave alike towards the caller: a value is returned, and a Java exception is
    // thrown as a JavaException with the class and message the host gave.
    template <class F>
    JavaValue Answer(const std::string& call, F&& callHost) {
        if (log_.replaying()) {
            const engine::HostAnswer* a = log_.HostAnswerTo(call);
            if (!a) throw JavaException("IllegalStateException", "the record holds no answer to " + call);
            if (a->thrown) throw JavaException(a->exceptionClass, a->message);
            return FromRecord(a->value);
        }
        std::shared_ptr<JavaBridge> host = currentBridge();
        engine::HostAnswer a;
        a.call = call;
        try {
            JavaValue v = callHost(*host);
            a.value = ToRecord(v);
            log_.HostAnswered(a);
            return v;
        } catch (const JavaException& e) {
            // An exception is an answer too. It is logged before it goes on to the caller, so that
            // a replay can throw it at the same call.
            a.thrown = true;
            a.exceptionClass = e.JavaClass();
            a.message = e.what();
            log_.HostAnswered(a);
            throw;
        }
    }

    std::uint64_t IdOf(const JavaRef& ref) {
        if (!ref) return 0;
        if (auto* r = dynamic_cast<RecordedObject*>(ref.get())) return r->id;
        auto it = ids_.find(ref.get());
        // An address can be used again after its object is gone. The expired weak pointer shows
        // this, and the new object gets a fresh number instead of the old one's.
        if (it != ids_.end() && !it->second.first.expired()) return it->second.second;
        const std::uint64_t id = ++lastId_;
        ids_[ref.get()] = {ref, id};
        return id;
    }
    std::string Object(const JavaRef& ref) { return ref ? "#" + std::to_string(IdOf(ref)) : "null"; }

    std::string Args(const std::vector<JavaValue>& args) {
        std::string out = "(";
        for (const JavaValue& v : args) {
            if (out.size() > 1) out += ", ";
            out += Text(v);
        }
        return out + ")";
    }
    // Each type keeps its own look, so that calls differing only in argument type do not share a
    // key: int 5 is 5, long 5 is 5L, float 5 is 5f and the string is "5".
    std::string Text(const JavaValue& v) {
        if (std::holds_alternative<std::monostate>(v)) return "null";
        if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
        if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
        if (auto* l = std::get_if<int64_t>(&v)) return std::to_string(*l) + "L";
        if (auto* f = std::get_if<float>(&v)) {
            char buf[32];
            // Nine significant digits tell any two floats apart; 0.1f becomes 0.100000001f.
            std::snprintf(buf, sizeof buf, "%.9gf", static_cast<double>(*f));
            return buf;
        }
        if (auto* s = std::get_if<std::string>(&v)) return Quoted(*s);
        if (auto* list = std::get_if<std::vector<std::string>>(&v)) {
            std::string out = "[";
            for (const std::string& s : *list) out += (out.size() > 1 ? ", " : "") + Quoted(s);
            return out + "]";
        }
        return Object(std::get<JavaRef>(v));
    }

    engine::HostValue ToRecord(const JavaValue& v) {
        return std::visit(
            [this](const auto& x) -> engine::HostValue {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, JavaRef>)
                    return engine::HostObject{IdOf(x)};
                else
                    return x;
            },
            v);
    }
    JavaValue FromRecord(const engine::HostValue& v) {
        return std::visit(
            [this](const auto& x) -> JavaValue {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, engine::HostObject>) {
                    if (x.id == 0) return JavaRef{};
                    if (JavaRef ref = standIns_[x.id].lock()) return ref;
                    auto ref = std::make_shared<RecordedObject>(x.id);
                    standIns_[x.id] = ref;
                    return JavaRef(ref);
                } else {
                    return x;
                }
            },
            v);
    }

    engine::HostAnswerLog& log_;
    std::uint64_t lastId_ = 0;
    // Weak pointers, so that numbering an object does not keep it from being released.
    std::map<const JavaObject*, std::pair<std::weak_ptr<JavaObject>, std::uint64_t>> ids_;
    std::map<std::uint64_t, std::weak_ptr<JavaObject>> standIns_;
};

engine::ProcessSetting<std::shared_ptr<LoggedBridge>> loggedBridge{nullptr};

}  // namespace

std::shared_ptr<JavaBridge> JavaBridge::Current() {
    std::shared_ptr<JavaBridge> host = currentBridge();
    if (!host) return host;
    if (std::shared_ptr<LoggedBridge> logged = loggedBridge()) return logged;
    return host;
}

void JavaBridge::Use(std::shared_ptr<JavaBridge> bridge) {
    currentBridge = std::move(bridge);
}

// Each call with a log makes a new LoggedBridge, so object numbers start again from 1.
void JavaBridge::SetAnswerLog(engine::HostAnswerLog* log) {
    loggedBridge = log ? std::make_shared<LoggedBridge>(*log) : nullptr;
}

void JavaBridge::DeliverMessage(std::string objectName, std::string method, std::string text) {
    std::shared_ptr<VeskoFramework::MainThreadQueue> queue = VeskoFramework::MainThreadQueue::Current();
    if (!queue) return;
    // The message owns its strings, because the caller may have returned long before the queue
    // runs it.
    queue->Post([objectName = std::move(objectName), method = std::move(method), text = std::move(text)] {
        // Read as the message runs: it is in the record of the frame it reaches play in.
        if (std::shared_ptr<LoggedBridge> logged = loggedBridge()) {
            if (logged->log().replaying()) return;
            // Logged before it is delivered, so the message stands in the record ahead of the host
            // calls its handlers make.
            logged->log().HostDelivered(engine::HostMessage{objectName, method, text});
        }
        engine::SendMessage(objectName, method, text);
    });
}

}  // namespace VeskoSDK
