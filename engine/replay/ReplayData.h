#pragma once
// A recorded session as the replay file holds it (the layout is in the README, "Replay
// files"): the header, then every frame with what happened in it.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/PrefsStore.h"
#include "engine/net/WebAnswerLog.h"
#include "engine/replay/HostAnswerLog.h"

namespace engine {

// Raised for a file that is not a replay, is damaged, or was written in another format.
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kReplayFormatVersion = 2;

struct ReplayHeader {
    int format = kReplayFormatVersion;
    // The build: the product and version of the packaged settings (the executable's version).
    std::string product;
    std::string version;
    int screenWidth = 0;
    int screenHeight = 0;
    std::uint64_t seed = 0;         // the runtime's session seed
    std::int64_t clockTicks = 0;    // the UTC clock when the session started (DateTime ticks)
    int utcOffsetSeconds = 0;       // the local time zone's offset then
    int digestInterval = 0;         // frames between digests
    std::vector<PrefsEntry> store;  // the preferences the session started from
    // How the session was started (the executable's own options: scene, bot, server, ...).
    std::map<std::string, std::string> session;
};

// The world at the end of a frame, as changes since the file's previous digest: objects by
// a key (the hash of their path among the active objects), the store by key.
struct ReplayDigest {
    std::vector<std::pair<std::uint64_t, std::string>> names;      // keys first seen here, with their paths
    std::vector<std::pair<std::uint64_t, std::uint64_t>> changed;  // key, transform hash
    std::vector<std::uint64_t> removed;
    std::vector<PrefsEntry> storeChanged;
    std::vector<std::string> storeRemoved;
};

struct ReplayFrame {
    double dt = 0;
    std::vector<bool> focus;  // focus changes (paused or not) before the frame ran
    std::optional<std::pair<int, int>> screen;
    std::vector<InputEvent> input;
    std::vector<WebAnswer> answers;
    // The host's messages that reached play in the frame (or before the first frame).
    std::vector<HostMessage> messages;
    int digest = -1;  // index into ReplayData::digests
    // The hash of every active object's transform as the frame ended (WorldDigest::Transforms).
    std::optional<std::uint64_t> transforms;
};

// An answer of the host, after how many frames had begun.
struct ReplayHostAnswer {
    long frames = 0;
    HostAnswer answer;
};

struct ReplayData {
    ReplayHeader header;
    // Every answer of the host in the order of the calls.
    std::vector<ReplayHostAnswer> hostAnswers;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayDigest> digests;
    // The packaged files the session found, with the SHA-256 (hex) of each when it ended.
    std::map<std::string, std::string> resources;
};

}  // namespace engine

namespace engine {

// The records after the header, one byte each, then their fields.
enum class ReplayTag : std::uint8_t {
    Frame = 0x01,          // a frame with the time step of the one before
    FrameWithStep = 0x02,  // a frame, then its time step (f64)
    Input = 0x10,
    Focus = 0x11,
    Screen = 0x12,
    Answer = 0x13,
    Digest = 0x14,
    Transforms = 0x15,  // the frame's WorldDigest::Transforms (u64)
    HostAnswer = 0x16,  // may come before the first frame
    HostMessage = 0x17,
    Resources = 0x7E,
    End = 0x7F,
};

}  // namespace engine
