#pragma once
// Plays a recorded session back on a runtime made for it (PrepareDataDir, then a runtime
// on that folder with the record's seed and screen): each frame runs with the recorded
// time step, focus, screen size and input, the recorded web answers stand in for the
// network, and each digest is checked as the frame it follows ends. On the first
// difference the player stops (the runtime is asked to quit) and failure() names the
// frame and the first object or store key that differs.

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
#include "engine/replay/ReplayData.h"
#include "engine/replay/WorldDigest.h"

namespace engine {

class Runtime;

class ReplayPlayer final : public SessionTap, public WebAnswerLog, public HostAnswerLog {
public:
    // Writes the record's starting store into `dataDir` (which must hold no store yet).
    static void PrepareDataDir(const ReplayData& data, const std::filesystem::path& dataDir);

    // Throws ReplayError when the runtime was not made for the record (another seed).
    ReplayPlayer(Runtime& runtime, ReplayData data);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    long frameCount() const { return static_cast<long>(data_.frames.size()); }
    long framesPlayed() const { return played_; }
    // Every frame played and every digest matched, or play stopped at a difference.
    bool done() const { return failed_ || played_ >= frameCount(); }
    bool failed() const { return failed_; }
    // "frame N: what differs".
    const std::string& failure() const { return failure_; }
    // The recorded time step of the frame to come (the last one's once all have run).
    double nextStep() const;
    // The unscaled time after `frame` frames, as the replayed runtime counts it.
    double TimeAfter(long frame) const;

    // SessionTap
    double BeginFrame(long frame, double dt) override;
    void EndFrame(long frame) override;
    bool FocusChange(bool) override { return false; }
    // WebAnswerLog
    bool replaying() const override { return true; }  // of both logs
    void Answered(std::uint64_t, const WebRequest&) override {}
    const WebAnswer* NextAnswer(long frame) override;
    void TakeAnswer() override;
    void Diverged(const std::string& what) override;
    // HostAnswerLog (set on the platform's bridge by its owner)
    void HostAnswered(const HostAnswer&) override {}
    void HostDelivered(const HostMessage&) override {}
    const HostAnswer* HostAnswerTo(const std::string& call) override;

private:
    void Fail(long frame, const std::string& what);
    void Check(long frame, const ReplayDigest& digest);
    void Detach();

    Runtime& runtime_;
    ReplayData data_;
    long base_ = 0;
    long played_ = 0;
    long firstDiffering_ = 0;  // the first frame whose transforms differ, 0 while none has
    std::pair<int, int> screen_;
    bool failed_ = false;
    bool attached_ = false;
    std::optional<std::string> zone_;  // the process time zone before the session's
    std::string failure_;
    // The next answer to give: frame index, answer index.
    std::size_t answerFrame_ = 0, answerIndex_ = 0;
    std::size_t hostAnswer_ = 0;  // the host's next answer
    // The record's world as of the last digest passed.
    std::unordered_map<std::uint64_t, std::uint64_t> objects_;
    std::unordered_map<std::uint64_t, std::string> names_;
    std::map<std::string, PrefsValue> store_;
    std::vector<WorldDigest::Object> scratch_;
};

}  // namespace engine
