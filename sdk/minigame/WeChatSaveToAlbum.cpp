/*
 * Keeps the latest picture and its callbacks as members, then hands them to an empty save step.
 */
#include "sdk/minigame/WeChatSaveToAlbum.h"

#include "engine/core/Runtime.h"
#include "engine/graphics/Texture2D.h"

namespace VeskoSDK {

WeChatSaveToAlbum& WeChatSaveToAlbum::GetInstance() {
    return engine::Runtime::Current().Singleton<WeChatSaveToAlbum>();
}

void WeChatSaveToAlbum::SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture,
                                         std::function<void()> suc,
                                         std::function<void(const std::string&)> fail) {
    // Each call replaces the previous callbacks and picture.
    _saveSuc = std::move(suc);
    _saveFailed = std::move(fail);
    // A null texture gives an empty picture, not a crash.
    _bytes = texture ? texture->EncodeToJPG() : std::vector<std::uint8_t>{};
    // The callbacks go by value, so the members keep their own copies.
    SaveToFile(_bytes, _saveSuc, _saveFailed);
}

void WeChatSaveToAlbum::SaveToFile(const std::vector<std::uint8_t>&, std::function<void()>,
                                   std::function<void(const std::string&)>) {}

void WeChatSaveToAlbum::SaveImageToPhotosAlbum() {}

}  // namespace VeskoSDK
