#include "sdk/VKAndroid.h"

namespace VeskoSDK {

VESKO_REGISTER(VKAndroid);

}  // namespace VeskoSDK
