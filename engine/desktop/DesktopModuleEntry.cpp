// The entry points of the desktop module (see engine/frontend/DesktopModule.h).

#include <exception>

#include "engine/desktop/DesktopFrontEnd.h"
#include "engine/frontend/DesktopModule.h"

extern "C" {

__attribute__((visibility("default"))) int vesko_desktop_abi() {
    return engine::kDesktopModuleAbi;
}

__attribute__((visibility("default"))) engine::FrontEnd* vesko_desktop_create(
    engine::Runtime* runtime, const engine::DesktopOptions* options, std::string* error) {
    // Nothing is thrown across the module's edge: the loader turns the reason into its own error.
    try {
        return new engine::DesktopFrontEnd(*runtime, *options);
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "the desktop front end failed to start";
    }
    return nullptr;
}
}
