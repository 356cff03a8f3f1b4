/*
 * Puts short-lived messages on one canvas that outlives scene changes. The constructor builds that
 * canvas and picks its camera again after each scene load; toasts and the loading panel are
 * instantiated directly under it, while confirmations go through DialogManager with the same
 * canvas as parent. The loading panel is kept and reused, with a single time-out coroutine that
 * each new request replaces. Showing something after the canvas has been destroyed throws.
 */
#include "framework/alert/AlertManager.h"

#include <stdexcept>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "framework/alert/Alert.h"
#include "framework/alert/AlertLoading.h"
#include "framework/alert/AlertOK.h"
#include "framework/bootstrap/CameraManager.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/dialog/DialogManager.h"
#include "framework/dialog/UIResult.h"
#include "framework/language/LanguageManager.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/ui/CanvasFix.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

namespace {
constexpr const char* kToastPath = "Prefabs/CW_Alert";
constexpr const char* kAlertOKLandscape = "Prefabs/CW_LSAlertOK";
constexpr const char* kAlertOKPortrait = "Prefabs/CW_PAlertOK";
constexpr int kUILayer = 5;

engine::GameObject* InstantiateTemplate(const std::string& path, engine::Transform* parent) {
    engine::GameObject* tmpl = engine::Resources::LoadTemplate(path);
    // A missing template fails here with its path in the message, before a null can reach
    // Instantiate.
    if (!tmpl) throw engine::ResourceError("AlertManager: no template " + path);
    return engine::Instantiate(tmpl, parent, false);
}
}  // namespace

AlertManager& AlertManager::Instance() {
    return engine::Runtime::Current().Singleton<AlertManager>();
}

AlertManager::AlertManager() {
    Utility::Debug::LogFM("AlertManager init");
    engine::GameObject* go = engine::GameObject::Create("AlertCanvas");
    go->SetLayer(kUILayer);
    go->transform()->SetLocalPosition(engine::Vector3{0, 0, 90});
    engine::DontDestroyOnLoad(go);
    engine::Canvas* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = FrameworkConfig::RenderMode();
    canvas->planeDistance = static_cast<float>(FrameworkConfig::AlertPlaneDistance());
    canvas->sortingOrder = FrameworkConfig::AlertSortingOrder();
    // Stored before ChooseCamera, which reaches the canvas through _canvas and would otherwise set
    // nothing.
    _canvas = canvas;
    ChooseCamera();
    go->AddComponent<engine::CanvasScaler>();
    go->AddComponent<engine::GraphicRaycaster>();
    // Scales the canvas to the screen from the configured reference resolution.
    go->AddComponent<CanvasFix>();
    // The canvas persists, but the main camera may belong to the scene that was unloaded, so it is
    // chosen again. The callback captures this, which is why the destructor removes it by the id
    // kept here.
    _sceneLoadedId = engine::SceneManager::AddSceneLoaded(
        [this](engine::Scene, engine::LoadSceneMode) { ChooseCamera(); });
}

AlertManager::~AlertManager() {
    if (_sceneLoadedId) engine::SceneManager::RemoveSceneLoaded(_sceneLoadedId);
}

engine::Canvas* AlertManager::AlertCanvas() const {
    return _canvas.get();
}

AlertLoading* AlertManager::loadingPanel() const {
    return _loadingPanel.get();
}

void AlertManager::ChooseCamera() {
    // Not through GI: the facade's start-up may be what is creating this manager.
    SetCamera(FrameworkConfig::UseFMCamera() ? CameraManager::Instance().FMCamera() : engine::Camera::main());
}

void AlertManager::SetCamera(engine::Camera* camera) {
    if (engine::Canvas* canvas = _canvas.get()) canvas->SetWorldCamera(camera);
}

// Gives the parent for new messages. Callers evaluate it as an argument, so a lost canvas throws
// before a template is loaded or a dialog is created, and the text in what names the thing that
// was asked for.
static engine::Transform* CanvasTransform(const engine::Ref<engine::Canvas>& canvas, const char* what) {
    if (!canvas)
        throw std::runtime_error(std::string("AlertManager: the alert canvas is gone, cannot show ") + what);
    return canvas->transform();
}

Alert* AlertManager::Show(const std::string& _str, float _time) {
    engine::GameObject* obj = InstantiateTemplate(kToastPath, CanvasTransform(_canvas, "a toast"));
    if (!obj) return nullptr;
    // The newest toast goes last among its siblings so that it draws over the earlier ones.
    obj->transform()->SetAsLastSibling();
    Alert* alert = obj->GetComponent<Alert>();
    if (!alert) alert = obj->AddComponent<Alert>();
    if (alert) alert->Init(_str, _time);
    return alert;
}

Alert* AlertManager::ShowLan(const std::string& _lanKey, float _time) {
    return Show(LanguageManager::Instance().GetText(_lanKey), _time);
}

std::string AlertManager::GetPath() const {
    std::string configured = FrameworkConfig::FMAlertOKPath();
    if (!configured.empty()) return configured;
    return FrameworkConfig::IsLandscape() ? kAlertOKLandscape : kAlertOKPortrait;
}

static AlertOK* AsAlertOK(Dialog* dialog, const std::string& path) {
    if (!dialog) return nullptr;
    // The type is checked first because static_cast does not verify it.
    if (dialog->GetType().IsA(AlertOK::StaticType())) return static_cast<AlertOK*>(dialog);
    // A template without the alert's component cannot show the message or its buttons.
    dialog->Close(false);
    throw std::runtime_error("AlertManager: the template " + path + " has no AlertOK");
}

AlertOK* AlertManager::AlertOK(const std::string& message, std::function<void()> okBtnClick) {
    std::string path = GetPath();
    Dialog* dialog = DialogManager::Instance().CreateDialog(
        path, {}, CanvasTransform(_canvas, path.c_str()), PanelMaskMode::Block,
        [ok = std::move(okBtnClick)](const std::any& result) {
            // The buttons of AlertOK store Result before closing, and the outcome decides here
            // whether the callback runs; an empty callback is skipped.
            if (ToUIResult(result) == UIResult::OK && ok) ok();
        });
    // The class name is qualified because inside this member function plain AlertOK means the
    // function.
    VeskoFramework::AlertOK* alert = AsAlertOK(dialog, path);
    if (alert) alert->ShowAlertOK(message);
    return alert;
}

AlertOK* AlertManager::AlertOkAndCancel(const std::string& message, std::function<void()> okBtnClick,
                                        std::function<void()> cancelBtnClick) {
    std::string path = GetPath();
    Dialog* dialog = DialogManager::Instance().CreateDialog(
        path, {}, CanvasTransform(_canvas, path.c_str()), PanelMaskMode::Block,
        [ok = std::move(okBtnClick), cancel = std::move(cancelBtnClick)](const std::any& result) {
            // Whatever is not OK counts as cancel, so closing in another way also runs the cancel
            // callback.
            if (ToUIResult(result) == UIResult::OK) {
                if (ok) ok();
            } else if (cancel) {
                cancel();
            }
        });
    VeskoFramework::AlertOK* alert = AsAlertOK(dialog, path);
    if (alert) alert->ShowAlertAndCancel(message);
    return alert;
}

AlertLoading* AlertManager::ShowLoading(float timeut, const std::string& msg) {
    // The old time-out goes first: with 10 seconds asked for at 0 and again at 8, it would
    // otherwise hide the panel at 10 instead of 18.
    CoroutineManager::Instance().Stop(_loadingCoroutine);
    _loadingCoroutine = {};
    // Made on first use, and again if the panel has been destroyed; HideLoading only deactivates
    // it, so later calls reuse it.
    if (!_loadingPanel) {
        std::string path = FrameworkConfig::FMLoadingPanelPath();
        engine::GameObject* obj = InstantiateTemplate(path, CanvasTransform(_canvas, "the loading panel"));
        if (!obj) return nullptr;
        AlertLoading* panel = obj->GetComponent<AlertLoading>();
        if (!panel) panel = obj->AddComponent<AlertLoading>();
        _loadingPanel = panel;
    }
    AlertLoading* panel = _loadingPanel.get();
    if (!panel) return nullptr;
    panel->Show(msg);
    _loadingCoroutine = CoroutineManager::Instance().Delay(timeut, [this] { HideLoading(); });
    return panel;
}

void AlertManager::HideLoading() {
    // Stops a pending time-out so that an early hide leaves no timer that could close a panel
    // shown later.
    CoroutineManager::Instance().Stop(_loadingCoroutine);
    _loadingCoroutine = {};
    if (AlertLoading* panel = _loadingPanel.get()) panel->Hide();
}

}  // namespace VeskoFramework
