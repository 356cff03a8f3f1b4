#pragma once
// Saving pictures to the WeChat host's photo album. Outside a WeChat build the picture is
// encoded as the host would take it, and nothing is saved: neither callback runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

namespace VeskoSDK {

class WeChatSaveToAlbum {
public:
    static WeChatSaveToAlbum& GetInstance();

    void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, std::function<void()> suc,
                          std::function<void(const std::string&)> fail);
    void SaveToFile(const std::vector<std::uint8_t>& bytes, std::function<void()> suc,
                    std::function<void(const std::string&)> fail);
    void SaveImageToPhotosAlbum();

    std::function<void()> _saveSuc;
    std::function<void(const std::string&)> _saveFailed;
    // The latest picture, as JPEG.
    std::vector<std::uint8_t> _bytes;
};

}  // namespace VeskoSDK
