#pragma once
// What a web request received: the body as bytes or text and, for texture requests,
// the decoded image.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Texture2D.h"

namespace engine {

class DownloadHandler {
public:
    // The body as UTF-8 text (the same bytes as data()).
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::vector<std::uint8_t>& data() const { return bytes_; }
    // Texture requests that succeeded: the decoded image; null otherwise.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    bool decodesTexture() const { return decodesTexture_; }

private:
    friend class WebRequest;
    friend class FileTransfer;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<Texture2D> texture_;
    bool decodesTexture_ = false;
};

}  // namespace engine
