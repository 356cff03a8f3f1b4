/*
 * Implements the SDK's file access on the standard library and the engine's ReadFileBytes. Both
 * Save overloads go through WriteAll in binary mode, so bytes are written unchanged, with no
 * line-end conversion.
 */
#include "sdk/VKFileBase.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"

namespace VeskoSDK {
namespace {
void WriteAll(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot open " + path + " for writing");
    out.write(data, static_cast<std::streamsize>(size));
    // Closing flushes the buffered data, so the stream is tested after it; a test before close
    // would miss an error that shows only at the flush.
    out.close();
    if (!out) throw std::runtime_error("Cannot write " + path);
}
}  // namespace

void VKFileBase::Save(const std::string& path, const std::string& text) {
    WriteAll(path, text.data(), text.size());
}

void VKFileBase::Save(const std::string& path, const std::vector<uint8_t>& data) {
    WriteAll(path, reinterpret_cast<const char*>(data.data()), data.size());
}

std::string VKFileBase::Read(const std::string& path) {
    return engine::ReadFileBytes(path);
}

std::vector<uint8_t> VKFileBase::ReadAllBytes(const std::string& path) {
    std::string bytes = engine::ReadFileBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool VKFileBase::ExistsFile(const std::string& path) {
    return std::filesystem::is_regular_file(path);
}

// A missing file is no error, as remove just returns false. An empty directory is removed too,
// while a non-empty one throws.
void VKFileBase::DeleteFile(const std::string& path) {
    std::filesystem::remove(path);
}

std::string VKFileBase::GetRootDirectory() {
    return engine::Application::persistentDataPath();
}

bool VKFileBase::ExistsDirectory(const std::string& path) {
    return std::filesystem::is_directory(path);
}

void VKFileBase::DeleteDirectory(const std::string& path) {
    std::filesystem::remove_all(path);
}

// Directories that already exist are no error, so callers needn't test first.
void VKFileBase::CreateDirectory(const std::string& path) {
    std::filesystem::create_directories(path);
}

}  // namespace VeskoSDK
