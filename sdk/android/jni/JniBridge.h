#pragma once
// The Java bridge over JNI. On a phone it joins the JVM the host application runs in; on a
// desktop it starts one through the invocation API, with the host's classes on its class
// path. A process has at most one JVM: Start creates it on the first call and hands out
// the same bridge afterwards, whatever the later arguments. The host's messages come
// through the native method SendMessage of the engine's player class, registered here.

#include <memory>
#include <string>
#include <vector>

#include "sdk/android/JavaBridge.h"

namespace VeskoSDK {

class JniBridge : public JavaBridge {
public:
    // The process's bridge; starts the JVM with `classPath` (and further JVM options) on
    // the first call. Throws JavaException when the JVM cannot be started.
    static std::shared_ptr<JniBridge> Start(const std::string& classPath,
                                            const std::vector<std::string>& options = {});

    JavaValue CallStatic(std::string_view className, std::string_view method, std::string_view signature,
                         const std::vector<JavaValue>& args) override;
    JavaValue GetStaticField(std::string_view className, std::string_view field,
                             std::string_view signature) override;
    JavaValue Call(const JavaRef& target, std::string_view method, std::string_view signature,
                   const std::vector<JavaValue>& args) override;
    std::string Kind() const override { return "jvm"; }

    struct Impl;

private:
    JniBridge() = default;
};

}  // namespace VeskoSDK
