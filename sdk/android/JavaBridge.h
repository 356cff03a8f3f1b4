#pragma once
// The boundary to the Android host application: static calls of the host's Java classes
// (and calls on the few Java objects they hand out), and the delivery of the host's
// messages to scene objects on the main thread. Two implementations stand behind it: the
// JNI one (JniBridge, inside a JVM) and the in-process desktop host (hosts/desktop).
//
//   JavaBridge::Use(std::make_shared<hosts::DesktopHost>(settings));
//   JavaValue channel = JavaBridge::Current()->CallStatic("com.util.JniUtil", "getChannel",
//                                                         "()Ljava/lang/String;", {});
//
// Names are dotted Java class names; signatures are JNI type signatures, which fix the
// types of the arguments and of the result. Calls are made on the main thread.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
class HostAnswerLog;
}

namespace VeskoSDK {

// A Java object handed out by the host; released when the last copy goes.
class JavaObject {
public:
    virtual ~JavaObject() = default;
};
using JavaRef = std::shared_ptr<JavaObject>;

// A Java value crossing the bridge: void or null (monostate), boolean (bool), int
// (int32_t), long (int64_t), float, String (std::string), String[] (vector of strings) or
// any other object (JavaRef; an empty one is null).
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, std::string,
                               std::vector<std::string>, JavaRef>;

// The host threw a Java exception, or cannot be reached for this call (no such class,
// method or field, no host at all). `what()` is the exception's message.
class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClass, const std::string& message)
        : std::runtime_error(message), javaClass_(std::move(javaClass)) {}
    // The Java class of the exception ("java.lang.IllegalStateException"); for a host
    // that cannot be reached, the bridge's own kind ("NoSuchMethodError", ...).
    const std::string& JavaClass() const { return javaClass_; }

private:
    std::string javaClass_;
};

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // Static method `method` of `className`. Throws JavaException.
    virtual JavaValue CallStatic(std::string_view className, std::string_view method,
                                 std::string_view signature, const std::vector<JavaValue>& args) = 0;
    // Static field `field` of `className`, `signature` its JNI type ("Ljava/lang/Object;").
    virtual JavaValue GetStaticField(std::string_view className, std::string_view field,
                                     std::string_view signature) = 0;
    // Instance method of `target`; a null target throws as Java does (NullPointerException).
    virtual JavaValue Call(const JavaRef& target, std::string_view method, std::string_view signature,
                           const std::vector<JavaValue>& args) = 0;
    // "jvm" or "desktop", for logs.
    virtual std::string Kind() const = 0;

    // The bridge of the current runtime; null until one is set (every call then fails as
    // a host that cannot be reached does). With an answer log set, what it returns passes
    // every answer and message of the host to the log (recording) or gives the log's
    // answers without calling the host (replaying).
    static std::shared_ptr<JavaBridge> Current();
    static void Use(std::shared_ptr<JavaBridge> bridge);
    // The session's record of the host, for the current runtime; null to stop. The log must
    // outlive its use.
    static void SetAnswerLog(engine::HostAnswerLog* log);

    // A message from the host to the game: the named object's components get `method`
    // with `text` (engine::SendMessage) on the main thread, in the next drain of the
    // framework's main-thread queue. Safe from any thread; dropped when no runtime runs,
    // and while a replay delivers the recorded messages instead.
    static void DeliverMessage(std::string objectName, std::string method, std::string text);
};

// The host classes and the engine's player class that the bridge reaches.
namespace JavaHost {
inline constexpr const char* JsUtil = "com.util.JsUtil";
inline constexpr const char* JniUtil = "com.util.JniUtil";
// The engine's Android player class: its static field "currentActivity" is the activity.
inline constexpr const char* Player = "com.vesko.player.VeskoPlayer";
inline constexpr const char* MediaScanner = "android.media.MediaScannerConnection";
// Stand-in hosts only: their answers can be chosen (HostSettings.set(key, value)) and
// their record of the calls read (HostSettings.takeRecord(), one call per line).
inline constexpr const char* HostSettings = "com.util.HostSettings";
}  // namespace JavaHost

}  // namespace VeskoSDK
