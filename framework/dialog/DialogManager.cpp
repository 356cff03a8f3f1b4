/*
 * Builds dialogs from templates on a canvas of its own and keeps track of which are open. The
 * Create overloads all end in CreateDialog, which puts a mask and a panel under the parent,
 * initialises the dialog and records it in Dialogs. Open and Add put requests in _panelsQueue, and
 * TryOpen moves the head into _openData and creates it. When a dialog closes,
 * Dialog::DestaroyPanel runs the callback that removes its path, clears _openData and calls
 * TryOpen again, which keeps the queue moving.
 */
#include "framework/dialog/DialogManager.h"

#include <stdexcept>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "framework/bootstrap/CameraManager.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/dialog/UIResult.h"
#include "framework/ui/CanvasFix.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

namespace {
constexpr const char* kMaskPath = "Prefabs/CW_UIMask";
constexpr int kUILayer = 5;
}  // namespace

DialogManager& DialogManager::Instance() {
    return engine::Runtime::Current().Singleton<DialogManager>();
}

DialogManager::DialogManager() {
    Utility::Debug::LogFM("DialogManager init");
    engine::GameObject* go = engine::GameObject::Create("DialogCanvas");
    go->SetLayer(kUILayer);
    engine::Canvas* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = FrameworkConfig::RenderMode();
    canvas->planeDistance = static_cast<float>(FrameworkConfig::DialogPlaneDistance());
    canvas->sortingOrder = FrameworkConfig::DialogSortingOrder();
    _canvas = canvas;
    // Needs _canvas, so it comes after the assignment above; with no canvas it would return
    // without setting a camera.
    ChooseCamera();
    go->AddComponent<engine::CanvasScaler>();
    go->AddComponent<engine::GraphicRaycaster>();
    // Scales the canvas to the screen from the configured reference resolution.
    go->AddComponent<CanvasFix>();
    engine::DontDestroyOnLoad(go);
    // A scene load can bring a different main camera, so the choice is made again each time. The
    // handler captures this, which is why the destructor has to remove it.
    _sceneLoadedId = engine::SceneManager::AddSceneLoaded(
        [this](engine::Scene, engine::LoadSceneMode) { ChooseCamera(); });
}

DialogManager::~DialogManager() {
    if (_sceneLoadedId) engine::SceneManager::RemoveSceneLoaded(_sceneLoadedId);
}

engine::Canvas* DialogManager::DialogCanvas() const {
    return _canvas.get();
}

// Gives the canvas either the framework's camera or the current main camera, as configured. Once
// the canvas is destroyed, later scene loads do nothing here.
void DialogManager::ChooseCamera() {
    engine::Canvas* canvas = _canvas.get();
    if (!canvas) return;
    // Not through GI: the facade's start-up may be what is creating this manager.
    engine::Camera* camera =
        FrameworkConfig::UseFMCamera() ? CameraManager::Instance().FMCamera() : engine::Camera::main();
    canvas->SetWorldCamera(camera);
}

// With no parameter given, the dialog's Init receives an empty std::any.
Dialog* DialogManager::Create(const std::string& path, DialogCallback cb) {
    return CreateDialog(path, {}, nullptr, PanelMaskMode::Block, std::move(cb));
}

Dialog* DialogManager::Create(const std::string& path, std::any param, DialogCallback cb) {
    return CreateDialog(path, std::move(param), nullptr, PanelMaskMode::Block, std::move(cb));
}

Dialog* DialogManager::Create(const std::string& path, std::any param, engine::Transform* parent,
                              DialogCallback cb) {
    return CreateDialog(path, std::move(param), parent, PanelMaskMode::Block, std::move(cb));
}

Dialog* DialogManager::Create(const std::string& path, std::any param, PanelMaskMode maskMode,
                              DialogCallback cb) {
    return CreateDialog(path, std::move(param), nullptr, maskMode, std::move(cb));
}

// Creates the mask first and the panel second, then runs Init, InitMask and InitCallback, and only
// then enters the dialog in Dialogs. During Init the dialog therefore has no mask, no close
// callback and no DialogPath, and HasDialog(path) is still false.
Dialog* DialogManager::CreateDialog(const std::string& path, std::any param, engine::Transform* parent,
                                    PanelMaskMode maskMode, DialogCallback cb) {
    if (HasDialog(path)) {
        engine::Debug::LogError("Dialog already exists\xEF\xBC\x8Cpath:" + path);
        return nullptr;
    }
    if (!parent) {
        engine::Canvas* canvas = _canvas.get();
        if (!canvas)
            throw std::runtime_error("DialogManager: the dialog canvas is gone, cannot show " + path);
        parent = canvas->transform();
    }
    engine::GameObject* maskObj = nullptr;
    bool clickDisappear = false;
    // With PanelMaskMode::None maskObj stays null, which InitMask and ReleaseMask both accept.
    if (maskMode == PanelMaskMode::Block || maskMode == PanelMaskMode::ClickDisappear) {
        engine::GameObject* maskTemplate = engine::Resources::LoadTemplate(kMaskPath);
        if (!maskTemplate) throw std::runtime_error(std::string("not find dialog mask ") + kMaskPath);
        maskObj = engine::Instantiate(maskTemplate, parent, false);
        // The mask goes on top of what is already under the parent, and the panel is moved last
        // after it. The mask thus covers earlier dialogs but lies behind its own panel.
        if (maskObj) maskObj->transform()->SetAsLastSibling();
        clickDisappear = maskMode == PanelMaskMode::ClickDisappear;
    }
    engine::GameObject* tmpl = engine::Resources::LoadTemplate(path);
    if (!tmpl) throw std::runtime_error("not find dialog " + path);
    engine::GameObject* obj = engine::Instantiate(tmpl, parent, false);
    if (!obj) {
        // Its own start-up destroyed it: nothing to show, nothing to wait for.
        ReleaseMask(maskObj);
        return nullptr;
    }
    obj->transform()->SetAsLastSibling();
    Dialog* dialog = obj->GetComponent<Dialog>();
    // A template without a Dialog component still works: it gets a plain one, which has no close
    // button set.
    if (!dialog) dialog = obj->AddComponent<Dialog>();
    if (!dialog) {
        ReleaseMask(maskObj);
        return nullptr;
    }
    engine::Ref<Dialog> ref(dialog);
    dialog->Init(param);
    // Init is virtual and may destroy its own panel. The Ref shows that, and the raw pointer must
    // not be used after it; the mask is not yet attached to the dialog, so it is released here.
    if (!ref) {
        ReleaseMask(maskObj);
        return nullptr;
    }
    dialog->InitMask(maskObj, clickDisappear);
    dialog->InitCallback([this, path, cb = std::move(cb)](const std::any& result) {
        // The path is freed before the caller's callback runs, so that callback can create a
        // dialog of the same path without being refused.
        Dialogs.erase(path);
        if (cb) cb(result);
    });
    dialog->DialogPath = path;
    Dialogs[path] = ref;
    return dialog;
}

void DialogManager::Open(const std::string& path, DialogCallback cb) {
    Open(path, {}, PanelMaskMode::Block, std::move(cb));
}

void DialogManager::Open(const std::string& path, std::any param, DialogCallback cb) {
    Open(path, std::move(param), PanelMaskMode::Block, std::move(cb));
}

void DialogManager::Open(const std::string& path, std::any param, PanelMaskMode maskMode, DialogCallback cb) {
    Add(path, std::move(param), maskMode, std::move(cb));
    TryOpen();
}

void DialogManager::Add(const std::string& path, DialogCallback cb) {
    Add(path, {}, PanelMaskMode::Block, std::move(cb));
}

void DialogManager::Add(const std::string& path, std::any param, DialogCallback cb) {
    Add(path, std::move(param), PanelMaskMode::Block, std::move(cb));
}

void DialogManager::Add(const std::string& path, std::any param, PanelMaskMode maskMode, DialogCallback cb) {
    _panelsQueue.push_back(OpenData{path, std::move(param), std::move(cb), maskMode});
}

// A filled _openData means that a queued request holds the turn. Opening A and then B shows A and
// leaves B waiting; closing A clears _openData and calls this again, which shows B. Dialogs made
// directly with Create do not wait for this turn.
void DialogManager::TryOpen() {
    if (_openData || _panelsQueue.empty()) return;
    _openData = std::move(_panelsQueue.front());
    _panelsQueue.pop_front();
    OpenData& d = *_openData;
    // Copies: closing the dialog clears _openData while these are still in use.
    std::string path = d.path;
    std::any data = d.data;
    DialogCallback cb = d.closCallback;
    Create(path, std::move(data), d.maskMode, std::move(cb));
}

bool DialogManager::NeedTryOpen(const std::string& prefPath) const {
    return !_panelsQueue.empty() && _panelsQueue.front().path == prefPath;
}

bool DialogManager::HasDialog(const std::string& path) const {
    return Dialogs.count(path) > 0;
}

bool DialogManager::HasDialog() const {
    return !Dialogs.empty();
}

void DialogManager::ReleaseMask(engine::GameObject* mask) {
    if (mask) engine::Destroy(mask);
}

void DialogManager::Forget(Dialog* dialog) {
    auto it = Dialogs.find(dialog->DialogPath);
    // The entry goes if it points to this dialog or to nothing any more. An entry that holds
    // another live dialog stays, so a dialog going away cannot unregister a different one.
    if (it != Dialogs.end() && (it->second.get() == dialog || !it->second)) Dialogs.erase(it);
    ReleaseMask(dialog->mask.get());
}

}  // namespace VeskoFramework
