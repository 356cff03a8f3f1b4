#pragma once
// Shows dialogs (panel templates carrying a Dialog) on a persistent full-screen canvas
// of their own: at once with Create, any number with different paths, each on top; or
// in turn with Open and Add, one queued request at a time, first in, first out. A
// dialog's template path is its key: a second dialog of an open path is refused.

#include <any>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"
#include "framework/dialog/PanelMaskMode.h"

namespace engine {
class Canvas;
class GameObject;
class Transform;
}  // namespace engine

namespace VeskoFramework {

class DialogManager {
public:
    // One queued request.
    struct OpenData {
        std::string path;
        std::any data;  // handed to the dialog's Init
        DialogCallback closCallback;
        PanelMaskMode maskMode = PanelMaskMode::Block;
    };

    // Created on first use (by the framework's start-up): logs "DialogManager init" and
    // creates the canvas "DialogCanvas".
    static DialogManager& Instance();
    DialogManager();
    ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // The dialogs' canvas (sorting order FrameworkConfig::DialogSortingOrder); survives
    // scene loads. Null once something destroyed it.
    engine::Canvas* DialogCanvas() const;

    // Every open dialog created through the manager, by template path.
    std::map<std::string, engine::Ref<Dialog>> Dialogs;

    // Each returns the new dialog, or null (logged) when a dialog of that path is open.
    // A missing template throws std::runtime_error("not find dialog " + path). A null
    // parent is the dialog canvas.
    Dialog* Create(const std::string& path, DialogCallback cb);
    Dialog* Create(const std::string& path, std::any param, DialogCallback cb);
    Dialog* Create(const std::string& path, std::any param, engine::Transform* parent, DialogCallback cb);
    Dialog* Create(const std::string& path, std::any param, PanelMaskMode maskMode, DialogCallback cb);
    Dialog* CreateDialog(const std::string& path, std::any param, engine::Transform* parent,
                         PanelMaskMode maskMode, DialogCallback cb);

    // Queue a request (mask Block unless given), then TryOpen().
    void Open(const std::string& path, DialogCallback cb);
    void Open(const std::string& path, std::any param, DialogCallback cb);
    void Open(const std::string& path, std::any param, PanelMaskMode maskMode, DialogCallback cb);
    // Queue a request and do nothing else.
    void Add(const std::string& path, DialogCallback cb);
    void Add(const std::string& path, std::any param, DialogCallback cb);
    void Add(const std::string& path, std::any param, PanelMaskMode maskMode, DialogCallback cb);
    // Shows the next queued request unless a queued one is showing.
    void TryOpen();
    // Forgets the showing queued request.
    void DelOpenData() { _openData.reset(); }
    // Whether the head of the queue (only the head) has this path.
    bool NeedTryOpen(const std::string& prefPath) const;
    bool HasDialog(const std::string& path) const;
    bool HasDialog() const;
    void ReleaseMask(engine::GameObject* mask);

    // The waiting requests, and the queued request whose dialog is showing.
    const std::deque<OpenData>& panelsQueue() const { return _panelsQueue; }
    const std::optional<OpenData>& openData() const { return _openData; }

private:
    friend class Dialog;
    void ChooseCamera();
    // A dialog destroyed without closing (its parent went with a scene): its path and
    // mask go with it.
    void Forget(Dialog* dialog);

    engine::Ref<engine::Canvas> _canvas;
    std::deque<OpenData> _panelsQueue;
    std::optional<OpenData> _openData;
    int _sceneLoadedId = 0;
};

}  // namespace VeskoFramework
