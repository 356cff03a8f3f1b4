/*
 * Writes a texture as a PNG into the album directory and asks Android's media scanner to pick it
 * up. One call runs the steps in order: store the callbacks, check the permission, encode, write,
 * scan, report. A std::exception from any step after the callbacks are stored ends in a single
 * catch, which logs it and calls _saveFailed.
 */
#include "sdk/android/AndroidSaveToAlbum.h"

#include <filesystem>
#include <fstream>

#include "engine/core/DateTime.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Texture2D.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/AndroidConfig.h"
#include "sdk/android/JavaBridge.h"

namespace VeskoSDK {

namespace {
using VeskoFramework::Utility::Debug::LogSDK;
constexpr const char* kPermission = "android.permission.WRITE_EXTERNAL_STORAGE";

// Throws when no host is connected, so the caller can use the result without a null check.
JavaBridge& Bridge() {
    std::shared_ptr<JavaBridge> bridge = JavaBridge::Current();
    if (!bridge) throw JavaException("NoHost", "no Android host is connected");
    return *bridge;
}
}  // namespace

AndroidSaveToAlbum& AndroidSaveToAlbum::GetInstance() {
    return engine::Runtime::Current().Singleton<AndroidSaveToAlbum>();
}

void AndroidSaveToAlbum::SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture,
                                          std::function<void()> suc,
                                          std::function<void(const std::string&)> fail) {
    // Stored before the try, so the catch can reach the failure callback whichever step throws. A
    // later save replaces both.
    _saveSuc = std::move(suc);
    _saveFailed = std::move(fail);
    try {
        JavaBridge& bridge = Bridge();
        const JavaValue activity =
            bridge.GetStaticField(JavaHost::Player, "currentActivity", "Landroid/app/Activity;");
        const JavaValue granted = bridge.Call(std::get<JavaRef>(activity), "checkSelfPermission",
                                              "(Ljava/lang/String;)I", {std::string(kPermission)});
        // Android reports a granted permission as 0 and a denied one as -1. An answer that is not
        // an integer counts as denied.
        if (!std::holds_alternative<int32_t>(granted) || std::get<int32_t>(granted) != 0) {
            // The request carries 1 as its request code and is not waited for. The picture is not
            // kept for later, so once the user agrees, saving takes a new call.
            bridge.Call(std::get<JavaRef>(activity), "requestPermissions", "([Ljava/lang/String;I)V",
                        {std::vector<std::string>{kPermission}, int32_t{1}});
            LogSDK("SaveImages.fail not ExternalStorageWrite Permission");
            return;
        }
        if (!texture) throw std::runtime_error("texture is null");
        const std::filesystem::path dir = AndroidConfig::AlbumDirectory();
        std::filesystem::create_directories(dir);
        // The name is exact to the second: a save at 14:07:09 ends in "-14-07-09.png".
        const std::string path =
            dir.string() + "/image_" + engine::DateTime::Now().ToString("yyyy-MM-dd-HH-mm-ss") + ".png";
        // The engine's pictures are readable as they are: the copy is what gets encoded.
        const engine::Texture2D copy = *texture;
        const std::vector<std::uint8_t> png = copy.EncodeToPNG();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            // Closing flushes the buffer, so the check below also sees errors that appear only
            // then, such as a full disk, and the scanner is given a complete file.
            out.close();
            if (!out) throw std::runtime_error("cannot write " + path);
        }
        // The two empty references are the MIME types, which Android then works out from the file
        // extension, and the completion listener. With no listener, suc means that the scan was
        // requested, not that it has finished.
        bridge.CallStatic(JavaHost::MediaScanner, "scanFile",
                          "(Landroid/content/Context;[Ljava/lang/String;[Ljava/lang/String;"
                          "Landroid/media/MediaScannerConnection$OnScanCompletedListener;)V",
                          {activity, std::vector<std::string>{path}, JavaRef{}, JavaRef{}});
        if (_saveSuc) _saveSuc();
    } catch (const std::exception& e) {
        LogSDK(std::string("SaveImages.fail ") + e.what());
        if (_saveFailed) _saveFailed(e.what());
    }
}

}  // namespace VeskoSDK
