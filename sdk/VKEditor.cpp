#include "sdk/VKEditor.h"
#include "engine/core/Reflect.h"
#include "sdk/VKEditorConfig.h"

namespace VeskoSDK {

VESKO_REGISTER(VKEditor);

bool VKEditor::IsArchive() {
    return VKEditorConfig::IsArchive();
}

}  // namespace VeskoSDK
