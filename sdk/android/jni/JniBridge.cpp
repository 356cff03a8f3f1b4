/*
 * Carries bridge calls into a JVM through JNI. Start creates the JVM, registers the native
 * SendMessage and keeps the one bridge. A call then gets this thread's environment, opens a local
 * frame, parses the signature, looks up class and member, converts the arguments and lets Invoke
 * pick the JNI function by result type. Java exceptions are cleared and rethrown as JavaException.
 * Results leave the frame as copies or global references, since its local references end with it.
 * The file-wide jvm pointer is shared by all of this and is null until Start has created the JVM.
 */
#include "sdk/android/jni/JniBridge.h"

#include <dlfcn.h>
#include <jni.h>

#include <mutex>

namespace VeskoSDK {

namespace {

// Written under the lock in Start, and set back to null if creation fails. Env and the JniObject
// destructor take null to mean that there is no JVM.
JavaVM* jvm = nullptr;

// A global reference to a Java object, released when the last copy of its handle goes.
class JniObject : public JavaObject {
public:
    // Takes over a global reference, which the destructor deletes. A local reference must not be
    // passed, as it would end with its frame.
    explicit JniObject(jobject global) : ref(global) {}
    ~JniObject() override;
    jobject ref;
};

// A JNIEnv belongs to one thread, so it is asked for on every call and must not be kept or passed
// to another thread. A thread the JVM does not know yet is attached as a daemon, so that it does
// not hold up the JVM's shutdown.
JNIEnv* Env() {
    if (!jvm) throw JavaException("NoHost", "the JVM is not running");
    JNIEnv* env = nullptr;
    if (jvm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_OK) return env;
    if (jvm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        throw JavaException("NoHost", "cannot attach this thread to the JVM");
    return env;
}

// Uses GetEnv directly instead of Env(), because Env() can throw and a destructor must not.
JniObject::~JniObject() {
    if (!jvm || !ref) return;
    JNIEnv* env = nullptr;
    if (jvm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_OK) env->DeleteGlobalRef(ref);
}

// Null gives an empty string, so callers cannot tell a null String from an empty one here; Result
// checks for null before it calls this. The characters are copied before they are handed back to
// the JVM.
std::string ToUtf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string text(chars);
    env->ReleaseStringUTFChars(s, chars);
    return text;
}

// Java's modified UTF-8 and standard UTF-8 differ only for NUL and characters outside the
// basic plane; the host's texts are JSON and identifiers, which NewStringUTF takes as they are.
jstring FromUtf8(JNIEnv* env, const std::string& s) {
    return env->NewStringUTF(s.c_str());
}

// JNI looks classes up by slashed names: com.util.JniUtil becomes com/util/JniUtil.
std::string Slashed(std::string_view dotted) {
    std::string name(dotted);
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// Turns a pending Java exception into a JavaException (class name and message) and clears it.
void ThrowIfPending(JNIEnv* env) {
    jthrowable error = env->ExceptionOccurred();
    if (!error) return;
    // Cleared before anything else, because JNI forbids most calls, FindClass among them, while an
    // exception is pending. The local reference in error stays usable.
    env->ExceptionClear();
    std::string className = "java.lang.Throwable";
    std::string message;
    jclass throwable = env->FindClass("java/lang/Throwable");
    jclass klass = env->GetObjectClass(error);
    jclass classClass = env->FindClass("java/lang/Class");
    if (throwable && classClass) {
        jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
        jmethodID getMessage = env->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;");
        // Class.getName gives the dotted form, such as java.lang.IllegalStateException, which is
        // the form JavaClass() promises.
        if (getName) className = ToUtf8(env, static_cast<jstring>(env->CallObjectMethod(klass, getName)));
        if (getMessage) message = ToUtf8(env, static_cast<jstring>(env->CallObjectMethod(error, getMessage)));
    }
    // getName or getMessage may themselves have thrown. That second exception is dropped so that
    // it does not stay pending for the next JNI call.
    env->ExceptionClear();
    // Many Java exceptions carry no message; the class name then stands in, so what() still says
    // something.
    throw JavaException(className, message.empty() ? className : message);
}

// The argument types of a JNI signature ("(ZF)V" → "Z", "F") and its result type.
struct Signature {
    std::vector<std::string> args;
    std::string result;
};

// Reads the types from left to right with one shared index. For ([Ljava/lang/String;J)V the first
// step takes the 19 characters of [Ljava/lang/String; and moves i from 1 to 20, the next takes J,
// and after the closing bracket the result is V. Every entry has at least one character, so Args
// and Invoke may read the first without a check.
Signature Parse(std::string_view sig) {
    Signature out;
    if (sig.empty() || sig[0] != '(')
        throw JavaException("java.lang.IllegalArgumentException", "bad signature");
    size_t i = 1;
    // Takes one type: any number of [ marks, then either a single letter or a class name from L up
    // to its semicolon. The marks stay in the returned text, so an array is recognised by its
    // first character.
    auto one = [&]() {
        const size_t start = i;
        while (i < sig.size() && sig[i] == '[') ++i;
        if (i >= sig.size()) throw JavaException("java.lang.IllegalArgumentException", "bad signature");
        if (sig[i] == 'L') {
            const size_t end = sig.find(';', i);
            if (end == std::string_view::npos)
                throw JavaException("java.lang.IllegalArgumentException", "bad signature");
            // Stops on the semicolon; the step below moves past it, just as it moves past a single
            // letter.
            i = end;
        }
        ++i;
        return std::string(sig.substr(start, i - start));
    };
    while (i < sig.size() && sig[i] != ')') out.args.push_back(one());
    if (i >= sig.size()) throw JavaException("java.lang.IllegalArgumentException", "bad signature");
    ++i;
    out.result = one();
    return out;
}

// The index counts from zero, so "argument 1" in the message is the second one.
[[noreturn]] void Mismatch(size_t i) {
    throw JavaException("java.lang.IllegalArgumentException",
                        "argument " + std::to_string(i) + " does not match the signature");
}

// Gives the reference for an L or [ parameter. Strings and arrays made here are local references
// and live until the caller's LocalFrame ends. The kind of object is not compared with the
// signature; only numbers, booleans and foreign handles are refused.
jobject ObjectArg(JNIEnv* env, const JavaValue& v, size_t i) {
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    if (const auto* s = std::get_if<std::string>(&v)) return FromUtf8(env, *s);
    if (const auto* list = std::get_if<std::vector<std::string>>(&v)) {
        jclass stringClass = env->FindClass("java/lang/String");
        jobjectArray array = env->NewObjectArray(static_cast<jsize>(list->size()), stringClass, nullptr);
        for (size_t k = 0; k < list->size(); ++k)
            env->SetObjectArrayElement(array, static_cast<jsize>(k), FromUtf8(env, (*list)[k]));
        return array;
    }
    if (const auto* ref = std::get_if<JavaRef>(&v)) {
        if (!*ref) return nullptr;
        auto* obj = dynamic_cast<JniObject*>(ref->get());
        if (!obj) Mismatch(i);
        return obj->ref;
    }
    Mismatch(i);
}

// Lays the arguments out for the CallXxxMethodA functions. A jvalue is a union and the JVM reads
// the member the signature names, so a wrong type has to be caught here: the JVM would simply
// misread the bits. The count is checked first, which keeps sig.args[i] in range.
std::vector<jvalue> Args(JNIEnv* env, const Signature& sig, const std::vector<JavaValue>& args) {
    if (args.size() != sig.args.size())
        throw JavaException("java.lang.IllegalArgumentException",
                            "the call has " + std::to_string(args.size()) + " arguments, its signature " +
                                std::to_string(sig.args.size()));
    std::vector<jvalue> out(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& type = sig.args[i];
        const JavaValue& v = args[i];
        switch (type[0]) {
            case 'Z':
                if (!std::holds_alternative<bool>(v)) Mismatch(i);
                out[i].z = std::get<bool>(v) ? JNI_TRUE : JNI_FALSE;
                break;
            case 'I':
                if (!std::holds_alternative<int32_t>(v)) Mismatch(i);
                out[i].i = std::get<int32_t>(v);
                break;
            case 'J':
                // The one widening allowed: an int32_t may be given for a Java long, so 5 is
                // passed as 5L. A long for an int is refused, as it could lose its upper half.
                if (const auto* l = std::get_if<int64_t>(&v))
                    out[i].j = *l;
                else if (const auto* n = std::get_if<int32_t>(&v))
                    out[i].j = *n;
                else
                    Mismatch(i);
                break;
            case 'F':
                if (!std::holds_alternative<float>(v)) Mismatch(i);
                out[i].f = std::get<float>(v);
                break;
            case 'L':
            case '[':
                out[i].l = ObjectArg(env, v, i);
                break;
            // Byte, char, short and double have no JavaValue alternative and end here.
            default:
                Mismatch(i);
        }
    }
    return out;
}

// An object result: text for a String, a list for a String[], a global reference otherwise.
JavaValue Result(JNIEnv* env, const std::string& type, jobject obj) {
    // Null comes back as an empty JavaRef even when the type is String, so a caller has to test
    // for it before asking the variant for a std::string.
    if (!obj) return JavaRef{};
    if (type == "Ljava/lang/String;") return ToUtf8(env, static_cast<jstring>(obj));
    if (type == "[Ljava/lang/String;") {
        auto array = static_cast<jobjectArray>(obj);
        std::vector<std::string> list;
        const jsize n = env->GetArrayLength(array);
        // Null elements become empty strings, which keeps the positions of the others.
        for (jsize k = 0; k < n; ++k)
            list.push_back(ToUtf8(env, static_cast<jstring>(env->GetObjectArrayElement(array, k))));
        return list;
    }
    // The local reference ends with the frame, so the handle needs a global one; JniObject deletes
    // it later.
    return JavaRef(std::make_shared<JniObject>(env->NewGlobalRef(obj)));
}

// Local references made during a call are released when it returns.
class LocalFrame {
public:
    // Construct it before the first local reference is made. If the push fails, the constructor
    // throws and the destructor does not run, so a frame that was never pushed is not popped.
    explicit LocalFrame(JNIEnv* env) : env_(env) {
        if (env_->PushLocalFrame(32) != 0) {
            env_->ExceptionClear();
            throw JavaException("java.lang.OutOfMemoryError", "no room for local references");
        }
    }
    // Passing nullptr carries no reference over to the outer frame; whatever must survive has been
    // copied or made global by then. Return values are built before this runs.
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
};

jclass FindClass(JNIEnv* env, std::string_view dotted) {
    jclass klass = env->FindClass(Slashed(dotted).c_str());
    ThrowIfPending(env);
    return klass;
}

// Called by Java on a thread of its choosing. The jstrings are valid only during this call, so
// they are copied to std::string here, and DeliverMessage queues the copies for the main thread.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring objectName, jstring method, jstring message) {
    JavaBridge::DeliverMessage(ToUtf8(env, objectName), ToUtf8(env, method), ToUtf8(env, message));
}

}  // namespace

std::shared_ptr<JniBridge> JniBridge::Start(const std::string& classPath,
                                            const std::vector<std::string>& options) {
    static std::mutex mutex;
    static std::shared_ptr<JniBridge> bridge;
    // Held for the whole start, so that two first callers cannot both try to create a JVM.
    std::lock_guard lock(mutex);
    if (bridge) return bridge;
    std::vector<std::string> texts{"-Djava.class.path=" + classPath, "-Xrs"};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> jvmOptions(texts.size());
    // The options point into the strings of texts. That vector must not grow after this line and
    // has to live until create returns.
    for (size_t i = 0; i < texts.size(); ++i) jvmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_8;
    init.nOptions = static_cast<jint>(jvmOptions.size());
    init.options = jvmOptions.data();
    // An option the JVM does not know makes the start fail instead of being passed over.
    init.ignoreUnrecognized = JNI_FALSE;
    // The library this build was made with, else the one the loader's path finds. Once
    // opened it stays: a JVM cannot be unloaded.
    using CreateVm = jint(JNICALL*)(JavaVM**, void**, void*);
    void* library = dlopen(VESKO_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!library) library = dlopen("libjvm.so", RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        const char* why = dlerror();
        throw JavaException("NoHost",
                            std::string("the JVM's library cannot be opened: ") + (why ? why : "?"));
    }
    auto create = reinterpret_cast<CreateVm>(dlsym(library, "JNI_CreateJavaVM"));
    if (!create) throw JavaException("NoHost", "the JVM's library has no JNI_CreateJavaVM");
    JNIEnv* env = nullptr;
    if (create(&jvm, reinterpret_cast<void**>(&env), &init) != JNI_OK) {
        jvm = nullptr;
        throw JavaException("NoHost", "the JVM did not start");
    }
    // Done before the bridge is stored: the host's Java code sends its messages through this
    // class, so a class path without it is reported here and not at the first message.
    jclass player = env->FindClass(Slashed(JavaHost::Player).c_str());
    if (!player) {
        env->ExceptionClear();
        throw JavaException("java.lang.NoClassDefFoundError",
                            std::string(JavaHost::Player) + " is not on the class path " + classPath);
    }
    // Name and signature must match the native method declared in Java: three Strings and no
    // result. RegisterNatives ties it to the function directly, so no exported symbol with a JNI
    // name is needed.
    JNINativeMethod natives[] = {
        {const_cast<char*>("SendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&NativeSendMessage)}};
    if (env->RegisterNatives(player, natives, 1) != 0) {
        env->ExceptionClear();
        throw JavaException("java.lang.NoSuchMethodError", std::string(JavaHost::Player) + ".SendMessage");
    }
    env->DeleteLocalRef(player);
    // The constructor is private, which rules out make_shared.
    bridge = std::shared_ptr<JniBridge>(new JniBridge());
    return bridge;
}

namespace {

// A non-null target selects the instance call and klass is then unused; a null target selects the
// static call on klass. The method ID must have been looked up the same way, and the signature's
// result type decides which JNI function may be used.
JavaValue Invoke(JNIEnv* env, const Signature& sig, jvalue* args, jclass klass, jobject target,
                 jmethodID id) {
    const char kind = sig.result[0];
    JavaValue out;
    auto call = [&](auto onStatic, auto onObject) { return target ? onObject() : onStatic(); };
    switch (kind) {
        // A void call leaves out as monostate; the zeros returned by the two lambdas are thrown
        // away.
        case 'V':
            call(
                [&] {
                    env->CallStaticVoidMethodA(klass, id, args);
                    return 0;
                },
                [&] {
                    env->CallVoidMethodA(target, id, args);
                    return 0;
                });
            break;
        case 'Z':
            out = call([&] { return env->CallStaticBooleanMethodA(klass, id, args) == JNI_TRUE; },
                       [&] { return env->CallBooleanMethodA(target, id, args) == JNI_TRUE; });
            break;
        case 'I':
            out = static_cast<int32_t>(call([&] { return env->CallStaticIntMethodA(klass, id, args); },
                                            [&] { return env->CallIntMethodA(target, id, args); }));
            break;
        case 'J':
            out = static_cast<int64_t>(call([&] { return env->CallStaticLongMethodA(klass, id, args); },
                                            [&] { return env->CallLongMethodA(target, id, args); }));
            break;
        case 'F':
            out = static_cast<float>(call([&] { return env->CallStaticFloatMethodA(klass, id, args); },
                                          [&] { return env->CallFloatMethodA(target, id, args); }));
            break;
        case 'L':
        case '[': {
            jobject obj = call([&] { return env->CallStaticObjectMethodA(klass, id, args); },
                               [&] { return env->CallObjectMethodA(target, id, args); });
            // Checked before Result, which makes further JNI calls and must not do so with an
            // exception pending.
            ThrowIfPending(env);
            return Result(env, sig.result, obj);
        }
        default:
            throw JavaException("java.lang.IllegalArgumentException",
                                "unsupported result type " + sig.result);
    }
    // After a Java exception the number read above means nothing; this throws before it can be
    // returned.
    ThrowIfPending(env);
    return out;
}

}  // namespace

JavaValue JniBridge::CallStatic(std::string_view className, std::string_view method,
                                std::string_view signature, const std::vector<JavaValue>& args) {
    JNIEnv* env = Env();
    // Opened before the class lookup, so that class, strings and arrays are all released however
    // the call ends, by return or by exception.
    LocalFrame frame(env);
    const Signature sig = Parse(signature);
    jclass klass = FindClass(env, className);
    // A string_view need not end in NUL as JNI expects, so both are copied into strings that last
    // until the call returns.
    jmethodID id = env->GetStaticMethodID(klass, std::string(method).c_str(), std::string(signature).c_str());
    ThrowIfPending(env);
    std::vector<jvalue> values = Args(env, sig, args);
    return Invoke(env, sig, values.data(), klass, nullptr, id);
}

// The signature is a bare type without brackets, so Parse is not used. For Ljava/lang/Object; the
// first letter leads to Result, which returns a String as text only if the field is declared as
// String, whatever the object really is.
JavaValue JniBridge::GetStaticField(std::string_view className, std::string_view field,
                                    std::string_view signature) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    const std::string type(signature);
    jclass klass = FindClass(env, className);
    jfieldID id = env->GetStaticFieldID(klass, std::string(field).c_str(), type.c_str());
    ThrowIfPending(env);
    switch (type[0]) {
        case 'Z':
            return env->GetStaticBooleanField(klass, id) == JNI_TRUE;
        case 'I':
            return static_cast<int32_t>(env->GetStaticIntField(klass, id));
        case 'J':
            return static_cast<int64_t>(env->GetStaticLongField(klass, id));
        case 'F':
            return static_cast<float>(env->GetStaticFloatField(klass, id));
        case 'L':
        case '[':
            return Result(env, type, env->GetStaticObjectField(klass, id));
        default:
            throw JavaException("java.lang.IllegalArgumentException", "unsupported field type " + type);
    }
}

JavaValue JniBridge::Call(const JavaRef& target, std::string_view method, std::string_view signature,
                          const std::vector<JavaValue>& args) {
    JNIEnv* env = Env();
    auto* obj = dynamic_cast<JniObject*>(target.get());
    // Checked before any JNI call, because GetObjectClass does not accept a null reference.
    if (!obj || !obj->ref)
        throw JavaException("java.lang.NullPointerException", "call of " + std::string(method) + " on null");
    LocalFrame frame(env);
    const Signature sig = Parse(signature);
    // The object's own class is used, so methods it declares or inherits are found without the
    // caller naming a class.
    jclass klass = env->GetObjectClass(obj->ref);
    jmethodID id = env->GetMethodID(klass, std::string(method).c_str(), std::string(signature).c_str());
    ThrowIfPending(env);
    std::vector<jvalue> values = Args(env, sig, args);
    return Invoke(env, sig, values.data(), klass, obj->ref, id);
}

}  // namespace VeskoSDK
