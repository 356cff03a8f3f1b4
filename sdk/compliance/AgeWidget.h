#pragma once
// The age-rating badge of the start screen: the picture of the platform's minimum age,
// refreshed when the online configuration arrives, hidden for an age of 0; a tap opens
// the age notice.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "sdk/DataStruct.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace VeskoSDK {

class AgeWidget : public engine::Behaviour {
    VESKO_TYPE(AgeWidget, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AgeWidget>& t);

    engine::Ref<engine::Image> _ageImage;
    engine::Ref<engine::Button> _ageBtn;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetData();
    void OnlineDataSuc(const DataStruct::LoginData& data);
    void OnAgeBtnClick();

private:
    int onlineData_ = 0;
    int click_ = 0;
};

}  // namespace VeskoSDK
