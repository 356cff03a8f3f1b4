#pragma once
// What a web request received: the body as bytes or text and, for texture requests,
// the decoded image.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/RgbaImage.h"

namespace engine {

class DownloadHandler {
public:
    // The body as UTF-8 text (the same bytes as data()).
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::vector<std::uint8_t>& data() const { return bytes_; }
    // Texture requests that succeeded: the decoded image; null otherwise.
    const std::shared_ptr<RgbaImage>& texture() const { return texture_; }
    bool decodesTexture() const { return decodesTexture_; }

private:
    friend class WebRequest;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<RgbaImage> texture_;
    bool decodesTexture_ = false;
};

}  // namespace engine
