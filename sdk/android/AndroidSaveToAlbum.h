#pragma once
// Saves pictures to the Android device's gallery: a PNG in the camera folder, handed to the
// media scanner through the Java bridge so that the gallery shows it.

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace VeskoSDK {

class AndroidSaveToAlbum {
public:
    static AndroidSaveToAlbum& GetInstance();

    // Without the storage permission it asks for it and stops (logged; neither callback
    // runs). Otherwise writes AndroidConfig::AlbumDirectory + "/image_<local time>.png",
    // has it scanned and calls `suc`; a failure calls `fail(message)`.
    void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, std::function<void()> suc,
                          std::function<void(const std::string&)> fail);

    std::function<void()> _saveSuc;
    std::function<void(const std::string&)> _saveFailed;
};

}  // namespace VeskoSDK
