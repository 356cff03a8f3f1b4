#pragma once
// Local file access of the SDK, handed out by each platform's GetFile(). Paths are full
// file-system paths. File-system errors are not caught: they reach the caller as
// std::filesystem::filesystem_error or std::runtime_error naming the path.

#include <cstdint>
#include <string>
#include <vector>

namespace VeskoSDK {

class VKFileBase {
public:
    virtual ~VKFileBase() = default;

    // Writes the text (or bytes) to the file, replacing it.
    virtual void Save(const std::string& path, const std::string& text);
    virtual void Save(const std::string& path, const std::vector<uint8_t>& data);
    // The whole file as text.
    virtual std::string Read(const std::string& path);
    virtual std::vector<uint8_t> ReadAllBytes(const std::string& path);
    virtual bool ExistsFile(const std::string& path);
    virtual void DeleteFile(const std::string& path);
    // The app's persistent data directory.
    virtual std::string GetRootDirectory();
    virtual bool ExistsDirectory(const std::string& path);
    // Deletes the directory and all its contents.
    virtual void DeleteDirectory(const std::string& path);
    // Creates the directory with any missing parents.
    virtual void CreateDirectory(const std::string& path);
};

}  // namespace VeskoSDK
