/*
 * Names the answer envelope's two fields for reflection, which lets JSON text fill the record.
 */
#include "sdk/services/analytics/AnalyticsData.h"

#include "engine/core/Reflect.h"

namespace VeskoSDK {

void UpLoadingBackResultInfo::Reflect(engine::TypeBuilder<UpLoadingBackResultInfo>& t) {
    t.Field("msg", &UpLoadingBackResultInfo::msg).Field("code", &UpLoadingBackResultInfo::code);
}

}  // namespace VeskoSDK
