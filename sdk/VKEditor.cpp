#include "sdk/VKEditor.h"

namespace VeskoSDK {

VESKO_REGISTER(VKEditor);

}  // namespace VeskoSDK
