#include "sdk/Splash.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/SDKConfig.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"

namespace VeskoSDK {

VESKO_REGISTER(Splash);

void Splash::Reflect(engine::TypeBuilder<Splash>& t) {
    t.Field("loadingImage", &Splash::loadingImage)
        .Field("loadingText", &Splash::loadingText)
        .Field("LoadingAccomplish", &Splash::LoadingAccomplish)
        .Field("messageText", &Splash::messageText)
        .Method("LoadScene", &Splash::LoadScene);
}

void Splash::Awake() {
    InitializeSDK();
}

void Splash::InitializeSDK() {
    SDKConfig::AddEditorComponent() = false;
    VKSDKManager::Instance().Init();
    // An empty rectangle lets the platform place the banner.
    VKSDKManager::Instance().ShowBanner(engine::Rect{0, 0, 0, 0});
}

void Splash::Start() {
    if (engine::Text* message = messageText.get()) {
        message->SetText("");
        const VKSDKBase* sdk = VK::SDK();
        const DataStruct::GameConfig* config = sdk ? sdk->GetGameConfig() : nullptr;
        if (config && config->isbn) message->SetText(*config->isbn);
    }
    engine::Application::targetFrameRate() = 60;
    if (!loadingImage)
        VeskoFramework::Utility::Debug::LogWarningSDK(
            "Splash.loadingImage is not set: loading without a bar");
    // The bar starts empty whatever the scene left in it, or it would read as full.
    SetFill(0);
    LoadScene(1);
}

void Splash::LoadScene(int sceneIndex) {
    StartCoroutine(LoadSceneAsync(sceneIndex));
}

float Splash::Fill() const {
    const engine::Image* image = loadingImage.get();
    return image ? image->fillAmount() : fill_;
}

void Splash::SetFill(float value) {
    // The image clamps what it is given; the stand-in value does the same.
    fill_ = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
    if (engine::Image* image = loadingImage.get()) image->SetFillAmount(value);
}

namespace {
// Lets a held-back load in when the routine that holds it ends, however it ends. The
// engine keeps every later load waiting behind a held-back one, so a routine that finds
// the bar already full (a second routine, or a scene control calling after the bar
// filled) or is stopped with its object must not leave its load held back.
struct AllowActivationOnExit {
    std::shared_ptr<engine::SceneLoadOperation> op;
    ~AllowActivationOnExit() {
        if (op) op->allowSceneActivation = true;
    }
};
}  // namespace

engine::Routine Splash::LoadSceneAsync(int sceneIndex) {
    std::shared_ptr<engine::SceneLoadOperation> op;
    try {
        op = engine::SceneManager::LoadSceneAsync(sceneIndex);
    } catch (const std::exception& e) {
        VeskoFramework::Utility::Debug::LogErrorSDK(std::string("Splash.LoadSceneAsync.fail ") + e.what());
        co_return;
    }
    op->allowSceneActivation = false;
    AllowActivationOnExit release{op};
    // Single precision on purpose: 30 steps of 0.03f stay just below 0.9, so the bar is
    // full on the 31st.
    while (Fill() < 0.9f) {
        SetFill(Fill() + 0.03f);
        if (Fill() >= 0.9f) {
            SetFill(100);
            LoadingAccomplish = true;
            co_await engine::WaitForSecondsRealtime(0.5f);
        } else if (LoadingAccomplish) {
            co_await engine::WaitForSecondsRealtime(0.5f);
        } else {
            co_await engine::NextFrame();
            continue;
        }
        op->allowSceneActivation = true;
        co_await engine::NextFrame();
    }
}

}  // namespace VeskoSDK
