/*
 * Hashes the packaged files a session has located and compares a replay's stored hashes, along
 * with its product and version, against the present build. Sha256 serves both sides, so a file
 * that can't be loaded gets a digest too, the word "absent", and matches if the record says the
 * same. Difference gathers what it finds in one message, and an empty message means that nothing
 * differs.
 */
#include "engine/replay/ReplayBuild.h"

#include <openssl/evp.h>

#include <system_error>

#include "engine/core/ProjectSettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

// The settings file is read at start-up, before any lookup: it names the version.
constexpr const char* kSettingsFile = "ProjectSettings.json";

std::string Sha256(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(file);
    } catch (const ResourceError&) {
        // A marker instead of an exception lets the comparison go on to the remaining files; it
        // can't be mistaken for a hash, which is 64 hex digits.
        return "absent";
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr)) return "unreadable";
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first, in lowercase: byte 0x3A becomes "3a". The stored digests are compared
        // as text, so the case matters.
        hex.push_back(digits[md[i] >> 4]);
        hex.push_back(digits[md[i] & 15]);
    }
    return hex;
}

}  // namespace

std::map<std::string, std::string> ReplayBuild::Resources(Runtime& runtime) {
    std::map<std::string, std::string> out;
    const std::filesystem::path& root = runtime.resources().root();
    if (root.empty()) return out;
    std::error_code ec;
    if (std::filesystem::exists(root / kSettingsFile, ec)) out[kSettingsFile] = Sha256(root / kSettingsFile);
    for (const std::string& rel : runtime.resources().located()) out[rel] = Sha256(root / rel);
    return out;
}

std::string ReplayBuild::Difference(Runtime& runtime, const ReplayData& data) {
    std::string why;
    const ProjectSettings& settings = runtime.settings();
    if (settings.productName != data.header.product || settings.version != data.header.version)
        why = "recorded on " + data.header.product + " " + data.header.version + ", this is " +
              settings.productName + " " + settings.version;
    const std::filesystem::path& root = runtime.resources().root();
    int listed = 0, changed = 0;
    for (auto& [rel, digest] : data.resources) {
        // Paths come from the file: only ones inside the resources folder are read.
        const std::filesystem::path p(rel);
        bool inside = !rel.empty() && p.is_relative();
        for (auto& part : p)
            if (part == "..") inside = false;
        const std::string now = inside && !root.empty() ? Sha256(root / p) : "outside the resources";
        if (now == digest) continue;
        ++changed;
        // Caps the message at three names, in the map's key order. With five changed files, three
        // are named and " and 2 more files" is appended below.
        if (listed < 3) {
            why += (why.empty() ? "" : "; ") + rel + (now == "absent" ? " is gone" : " has changed");
            ++listed;
        }
    }
    if (changed > listed) why += " and " + std::to_string(changed - listed) + " more files";
    return why;
}

}  // namespace engine
