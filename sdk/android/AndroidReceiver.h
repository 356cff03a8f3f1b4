#pragma once
// Receives the Android host's messages: the host names the object "androidReceiverObj"
// and the method "ReceiverResult" with one JSON text, delivered on the main thread. Its
// object survives scene loads.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "sdk/DataStruct.h"

namespace VeskoSDK {

class AndroidReceiver : public engine::Behaviour {
    VESKO_TYPE(AndroidReceiver, engine::Behaviour)
public:
    struct ReceiverData {
        VESKO_RECORD(ReceiverData)
        int32_t code = -1;
        int32_t flag = -1;
        std::optional<DataStruct::LoginData> logindata;
        static void Reflect(engine::TypeBuilder<ReceiverData>& t);
    };

    static void Reflect(engine::TypeBuilder<AndroidReceiver>& t);
    void Awake() override;
    // Parses the message and hands it on by its code: 2200 the rewarded video, 200 and 500
    // the host login; any other code is only logged.
    void ReceiverResult(const std::string& json);
    void OnRewardCallback(const ReceiverData& data);
    void OnLoginSuc(const ReceiverData& data);
    void OnLoginFail(const ReceiverData& data);
};

}  // namespace VeskoSDK
