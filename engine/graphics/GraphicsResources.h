#pragma once
// The picture and font kinds of packaged resources (Texture2D, Sprite, SpriteAtlas,
// Font) and the runtime's default font. One per runtime, installed as the runtime
// starts: Install() registers the loaders with the resource store.

#include <memory>

namespace engine {

class Font;

class GraphicsResources {
public:
    GraphicsResources();

    // The current runtime's instance, created (and the loaders registered) on first use.
    static GraphicsResources& Install();

    // The font labels use when they name none: the resource "Fonts/Default" when the
    // game ships one, else the system's CJK font (Debian's fonts-wqy-microhei), loaded
    // once. Throws ResourceError when neither is there.
    std::shared_ptr<Font> DefaultFont();

    static constexpr const char* kSystemFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

private:
    std::shared_ptr<Font> defaultFont_;
};

}  // namespace engine
