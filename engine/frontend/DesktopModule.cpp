/*
 * Finds the desktop front end in a shared library beside the executable and starts it through two
 * C entry points. Open() does the loading and checking for both Available() and Create(), and
 * turns each failure into text: the first hands it back, the second throws it.
 */
#include "engine/frontend/DesktopModule.h"

#include <dlfcn.h>

#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

constexpr const char* kModuleFile = "vesko-desktop.so";

// After Open(), either create is set or error says why not.
struct Entry {
    VeskoDesktopCreateFn* create = nullptr;
    std::string error;
};

// dlopen counts its handles, so opening again is only a look-up; the module is never
// closed (SDL and the GL driver keep threads and handlers for the life of the process).
Entry Open() {
    Entry e;
    std::filesystem::path file = DesktopModule::Path();
    if (file.empty()) {
        e.error = "cannot tell where the executable is";
        return e;
    }
    // RTLD_NOW resolves the module's functions here, so a missing one is an error to report now
    // instead of a crash at its first call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        e.error = why ? why : ("cannot load " + file.string());
        return e;
    }
    auto* abi = reinterpret_cast<VeskoDesktopAbiFn*>(dlsym(handle, "vesko_desktop_abi"));
    auto* create = reinterpret_cast<VeskoDesktopCreateFn*>(dlsym(handle, "vesko_desktop_create"));
    if (!abi || !create) {
        e.error = file.string() + " is not the desktop front end";
        return e;
    }
    // Checked before create is ever called, since that call passes C++ types whose layout both
    // sides must share.
    if (abi() != kDesktopModuleAbi) {
        e.error = file.string() + " was built for another version of the engine";
        return e;
    }
    e.create = create;
    return e;
}

}  // namespace

std::filesystem::path DesktopModule::Path() {
    // With the error code a failed read gives an empty path, which Open() reports, instead of an
    // exception.
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path() / kModuleFile;
}

bool DesktopModule::Available(std::string* error) {
    Entry e = Open();
    if (error) *error = e.error;
    return e.create != nullptr;
}

std::unique_ptr<FrontEnd> DesktopModule::Create(Runtime& runtime, const DesktopOptions& options) {
    Entry e = Open();
    if (!e.create) throw std::runtime_error("no desktop front end: " + e.error);
    std::string error;
    std::unique_ptr<FrontEnd> frontEnd(e.create(&runtime, &options, &error));
    if (!frontEnd) throw std::runtime_error(error.empty() ? "the desktop front end did not start" : error);
    return frontEnd;
}

}  // namespace engine
