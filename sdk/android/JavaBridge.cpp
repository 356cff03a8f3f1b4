#include "sdk/android/JavaBridge.h"

#include "engine/core/Behaviour.h"
#include "engine/core/ProcessSetting.h"
#include "framework/routines/MainThreadQueue.h"

namespace VeskoSDK {

namespace {
engine::ProcessSetting<std::shared_ptr<JavaBridge>> currentBridge{nullptr};
}  // namespace

std::shared_ptr<JavaBridge> JavaBridge::Current() {
    return currentBridge();
}

void JavaBridge::Use(std::shared_ptr<JavaBridge> bridge) {
    currentBridge = std::move(bridge);
}

void JavaBridge::DeliverMessage(std::string objectName, std::string method, std::string text) {
    std::shared_ptr<VeskoFramework::MainThreadQueue> queue = VeskoFramework::MainThreadQueue::Current();
    if (!queue) return;
    queue->Post([objectName = std::move(objectName), method = std::move(method), text = std::move(text)] {
        engine::SendMessage(objectName, method, text);
    });
}

}  // namespace VeskoSDK
