#pragma once
// Short-lived messages above everything else, on a persistent canvas of their own drawn
// over the dialogs: toasts that go by themselves, the one shared loading panel with its
// time-out, and confirmation alerts (dialogs with OK, or OK and Cancel).

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace VeskoFramework {

class Alert;
class AlertLoading;
class AlertOK;

class AlertManager {
public:
    // Created on first use (by the framework's start-up): logs "AlertManager init" and
    // creates the canvas "AlertCanvas".
    static AlertManager& Instance();
    AlertManager();
    ~AlertManager();
    AlertManager(const AlertManager&) = delete;
    AlertManager& operator=(const AlertManager&) = delete;

    // Sorting order FrameworkConfig::AlertSortingOrder; survives scene loads.
    engine::Canvas* AlertCanvas() const;

    // A toast with the text, gone `_time` + 0.5 seconds (game time) later. A missing
    // template throws engine::ResourceError.
    Alert* Show(const std::string& _str, float _time);
    // A toast of the localised text of the key.
    Alert* ShowLan(const std::string& _lanKey, float _time);
    // A confirmation alert with one OK button; `okBtnClick` runs when it closed with OK.
    // Null (logged) while another confirmation alert is open.
    VeskoFramework::AlertOK* AlertOK(const std::string& message, std::function<void()> okBtnClick);
    // With OK and Cancel: OK runs `okBtnClick`; any other close (Cancel, the close
    // button) runs `cancelBtnClick`. Either may be null.
    VeskoFramework::AlertOK* AlertOkAndCancel(const std::string& message, std::function<void()> okBtnClick,
                                              std::function<void()> cancelBtnClick);
    // Shows the shared loading panel (made on first use) above everything on the alert
    // canvas, with `msg` (empty: no text), and hides it after `timeut` seconds of game
    // time. A second call restarts the time-out and replaces the message.
    AlertLoading* ShowLoading(float timeut, const std::string& msg = {});
    // Hides the loading panel now and cancels its time-out; nothing without a panel.
    void HideLoading();
    void SetCamera(engine::Camera* camera);
    // The confirmation template: FrameworkConfig::FMAlertOKPath, else the landscape or
    // portrait built-in one by the reference resolution.
    std::string GetPath() const;

    // The loading panel, once made.
    AlertLoading* loadingPanel() const;

private:
    void ChooseCamera();

    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<AlertLoading> _loadingPanel;
    engine::Coroutine _loadingCoroutine;
    int _sceneLoadedId = 0;
};

}  // namespace VeskoFramework
