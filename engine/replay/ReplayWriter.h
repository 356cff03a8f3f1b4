#pragma once
// Writes a replay file as the session goes: the header first, then each record as it
// happens, buffered and written out at every digest and at the end.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/replay/ReplayData.h"

namespace engine {

class ReplayWriter {
public:
    // Into memory only (buffer()).
    ReplayWriter() = default;
    // Into a file, made anew; throws ReplayError when it cannot be.
    explicit ReplayWriter(const std::filesystem::path& file);

    void Header(const ReplayHeader& header);
    void Frame(double dt);
    void Focus(bool paused);
    void Screen(int width, int height);
    void Input(const InputEvent& event);
    void Answer(const WebAnswer& answer);
    void Digest(const ReplayDigest& digest);
    void Transforms(std::uint64_t hash);
    void HostAnswer(const engine::HostAnswer& answer);
    void HostMessage(const engine::HostMessage& message);
    void End(const std::map<std::string, std::string>& resources, long frames);
    // Writes out what is buffered; false once a write to the file has failed.
    bool Flush();

    const std::string& buffer() const { return buffer_; }
    bool failed() const { return failed_; }

    // The whole file of a recorded session.
    static std::string Encode(const ReplayData& data);

private:
    void Byte(std::uint8_t b) { buffer_.push_back(static_cast<char>(b)); }
    void Tag(ReplayTag t) { Byte(static_cast<std::uint8_t>(t)); }
    void Varint(std::uint64_t v);
    void Fixed64(std::uint64_t v);
    void Fixed32(std::uint32_t v);
    void String(const std::string& s);
    void Entry(const PrefsEntry& e);

    std::ofstream file_;
    bool toFile_ = false;
    bool failed_ = false;
    bool anyFrame_ = false;
    double lastDt_ = 0;
    std::string buffer_;
};

}  // namespace engine
