#pragma once
// Reads a replay file whole and checks it: a file that is not a replay, was written in
// another format version, or is damaged anywhere (cut short, a field out of range, bytes
// after the end) is a ReplayError naming the file and where, never a crash.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/replay/ReplayData.h"

namespace engine {

class ReplayReader {
public:
    // Larger files are refused before they are read: what a file holds takes some twenty
    // times its size in memory once read, and a session of many hours stays below this
    // (the bot's 400 seconds take 0.8 MB, three minutes in the window 0.2 MB).
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    static ReplayData Read(const std::filesystem::path& file);
    // `label` names the data in messages.
    static ReplayData Parse(std::string_view bytes, const std::string& label);
};

}  // namespace engine
