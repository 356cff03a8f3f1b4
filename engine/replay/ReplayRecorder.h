#pragma once
// Records the session of a runtime into a replay file as it is played: made before the
// first frame, it writes the header (build, screen, starting store, seed, clock, how the
// session was started), then every frame's time step, focus changes, screen size, input
// events and web answers, and a digest of the world every `digestInterval` frames;
// Finish writes the last digest, the build's packaged files and the end.
//
// While it records, the runtime's wall clock is the session's (ReplayClock), so that its
// replay reads the same times.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/SessionTap.h"
#include "engine/net/WebAnswerLog.h"
#include "engine/replay/HostAnswerLog.h"
#include "engine/replay/ReplayWriter.h"
#include "engine/replay/WorldDigest.h"

namespace engine {

class Runtime;

class ReplayRecorder final : public SessionTap, public WebAnswerLog, public HostAnswerLog {
public:
    static constexpr int kDefaultDigestInterval = 60;

    // Throws ReplayError when the file cannot be made.
    ReplayRecorder(Runtime& runtime, const std::filesystem::path& file,
                   std::map<std::string, std::string> session, int digestInterval = kDefaultDigestInterval);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Ends the record (after the last frame, before the quit sequence). False, with the
    // reason in `error`, when the file could not be written.
    bool Finish(std::string* error = nullptr);
    long frames() const { return frames_; }

    // SessionTap
    double BeginFrame(long frame, double dt) override;
    void EndFrame(long frame) override;
    bool FocusChange(bool paused) override;
    // WebAnswerLog
    bool replaying() const override { return false; }  // of both logs
    void Answered(std::uint64_t sequence, const WebRequest& request) override;
    const WebAnswer* NextAnswer(long) override { return nullptr; }
    void TakeAnswer() override {}
    void Diverged(const std::string&) override {}
    // HostAnswerLog (set on the platform's bridge by its owner)
    void HostAnswered(const HostAnswer& answer) override;
    void HostDelivered(const HostMessage& message) override;
    const HostAnswer* HostAnswerTo(const std::string&) override { return nullptr; }

private:
    void WriteDigest();
    void Detach();

    Runtime& runtime_;
    std::filesystem::path file_;
    ReplayWriter writer_;
    int interval_;
    long base_ = 0;  // the runtime's frame count when recording began
    long frames_ = 0;
    long lastDigest_ = -1;
    int screenW_ = 0, screenH_ = 0;
    bool attached_ = false;
    std::optional<std::string> zone_;                           // the process time zone before the session's
    std::unordered_map<std::uint64_t, std::uint64_t> objects_;  // as of the last digest
    std::map<std::string, PrefsValue> store_;
    std::vector<WorldDigest::Object> scratch_;
};

}  // namespace engine
