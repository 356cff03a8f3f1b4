/*
 * Feeds a recorded session back into a runtime and checks that play comes out the same. The
 * constructor puts the runtime in the record's starting state and registers the player with it;
 * then BeginFrame supplies each frame's step, input and messages, and EndFrame compares the
 * outcome. Web answers are looked at with NextAnswer and consumed with TakeAnswer, while host
 * answers must be asked for in the recorded order. The first mismatch is kept as the failure and
 * requests a quit, and later frames get no more recorded input.
 */
#include "engine/replay/ReplayPlayer.h"

#include <unordered_set>

#include "engine/core/Behaviour.h"
#include "engine/core/Input.h"
#include "engine/core/RandomSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/replay/ReplayClock.h"

namespace engine {

// Leaves a store file holding just the record's starting preferences. A folder that already has
// one is refused, because its leftover keys would give play a different start.
void ReplayPlayer::PrepareDataDir(const ReplayData& data, const std::filesystem::path& dataDir) {
    const auto file = PrefsStore::PathIn(dataDir);
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        throw ReplayError("A replay starts on a fresh data folder; " + dataDir.string() + " holds a store");
    PrefsStore store(file);
    store.WriteTogether([&] {
        for (const PrefsEntry& e : data.header.store) store.Set(e.key, e.value);
    });
    store.Save();
}

ReplayPlayer::ReplayPlayer(Runtime& runtime, ReplayData data) : runtime_(runtime), data_(std::move(data)) {
    // The seed is checked, not set, so the caller must create the runtime with it. Throwing here
    // comes before the clock, zone, input lock and tap are touched, leaving nothing to undo.
    if (runtime.random().sessionSeed() != data_.header.seed)
        throw ReplayError("The runtime of a replay must run on the record's seed");
    // This copy is the store the record expects; Check moves it forward digest by digest.
    for (const PrefsEntry& e : data_.header.store) store_[e.key] = e.value;
    // Record frames are counted from here: if the runtime has already run 10 frames, its frame 11
    // is the record's frame 1, at index 0.
    base_ = runtime.time().frameCount;
    screen_ = {data_.header.screenWidth, data_.header.screenHeight};
    runtime.screen().width = data_.header.screenWidth;
    runtime.screen().height = data_.header.screenHeight;
    zone_ = ReplayClock::Install(runtime, data_.header.clockTicks, data_.header.utcOffsetSeconds);
    runtime.input().LockToReplay();
    runtime.SetSessionTap(this);
    WebRequestSystem::SetAnswerLog(runtime, this);
    attached_ = true;
}

ReplayPlayer::~ReplayPlayer() {
    Detach();
    ReplayClock::RestoreZone(zone_);
}

void ReplayPlayer::Detach() {
    // Makes a second call harmless, as when the destructor follows an explicit Detach.
    if (!attached_) return;
    attached_ = false;
    if (runtime_.sessionTap() == this) runtime_.SetSessionTap(nullptr);
    // The runtime's requests still waiting for answers stay off the network: they are
    // let go with the runtime.
}

double ReplayPlayer::nextStep() const {
    if (data_.frames.empty()) return 0;
    // Once all frames are played, the last one's step is repeated.
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(played_), data_.frames.size() - 1);
    return data_.frames[i].dt;
}

// Sums the steps of the first `frame` frames; a number past the end gives the length of the whole
// record.
double ReplayPlayer::TimeAfter(long frame) const {
    double t = 0;
    for (long i = 0; i < frame && i < frameCount(); ++i) t += data_.frames[static_cast<std::size_t>(i)].dt;
    return t;
}

double ReplayPlayer::BeginFrame(long frame, double dt) {
    const long index = frame - base_ - 1;
    if (failed_ || index < 0 || index >= frameCount()) {
        // Past the record (a front end's extra frame): nothing is given, play has ended.
        if (!failed_ && index >= frameCount()) runtime_.RequestQuit();
        // After a failure inside the record the recorded step is still returned, though none of
        // the frame's input is applied.
        return index >= 0 && index < frameCount() ? data_.frames[static_cast<std::size_t>(index)].dt : dt;
    }
    const ReplayFrame& f = data_.frames[static_cast<std::size_t>(index)];
    for (bool paused : f.focus) runtime_.ApplyPaused(paused);
    // Every frame: a window's own size (or a resize of it) does not reach play.
    if (f.screen) screen_ = *f.screen;
    runtime_.screen().width = screen_.first;
    runtime_.screen().height = screen_.second;
    for (const InputEvent& e : f.input) runtime_.input().Replay(e);
    // Where the recorded run's main-thread queue gave them: the first thing of the frame.
    for (const HostMessage& m : f.messages) SendMessage(m.object, m.method, m.text);
    return f.dt;
}

void ReplayPlayer::EndFrame(long frame) {
    const long index = frame - base_ - 1;
    if (failed_ || index < 0 || index >= frameCount()) return;
    played_ = index + 1;
    const ReplayFrame& f = data_.frames[static_cast<std::size_t>(index)];
    // Remembers only the first frame whose hash differs. One hash over the world can't tell which
    // object moved, so the failure is left to the next digest, which can name it.
    if (f.transforms && !firstDiffering_ && WorldDigest::Transforms(runtime_.world()) != *f.transforms)
        firstDiffering_ = played_;
    if (f.digest >= 0) {
        Check(played_, data_.digests[static_cast<std::size_t>(f.digest)]);
        // The digest names what differs; the frame hashes tell since when.
        if (!failed_ && firstDiffering_)
            Fail(firstDiffering_,
                 "the world's transforms differ from the record, though the digest of frame " +
                     std::to_string(played_) + " names no object (their order differs)");
    }
    if (!failed_ && played_ >= frameCount()) runtime_.RequestQuit();
}

const WebAnswer* ReplayPlayer::NextAnswer(long frame) {
    // With base_ at 10, frame 12 makes frames 1 and 2 due. The cursor passes a frame once its
    // answers are used up, so an answer not taken in its own frame is still offered first later
    // on.
    const std::size_t due = static_cast<std::size_t>(std::max<long>(frame - base_, 0));  // frames 1..due
    while (answerFrame_ < data_.frames.size() && answerFrame_ < due) {
        const auto& answers = data_.frames[answerFrame_].answers;
        if (answerIndex_ < answers.size()) return &answers[answerIndex_];
        ++answerFrame_;
        answerIndex_ = 0;
    }
    return nullptr;
}

// Call this once for each answer NextAnswer returned; until then it keeps returning the same one.
void ReplayPlayer::TakeAnswer() {
    ++answerIndex_;
}

const HostAnswer* ReplayPlayer::HostAnswerTo(const std::string& call) {
    // Past the record (the quit sequence, which is not recorded) the host gives nothing.
    if (failed_ || played_ >= frameCount()) return nullptr;
    if (hostAnswer_ >= data_.hostAnswers.size()) {
        Diverged("the host was called for " + call + ", past the record's calls");
        return nullptr;
    }
    const HostAnswer& a = data_.hostAnswers[hostAnswer_].answer;
    // The text includes the arguments, so the same method with another argument is a divergence
    // too. The cursor moves only on a match.
    if (a.call != call) {
        Diverged("the host was called for " + call + ", the record has " + a.call);
        return nullptr;
    }
    ++hostAnswer_;
    return &a;
}

void ReplayPlayer::Diverged(const std::string& what) {
    Fail(runtime_.time().frameCount - base_, what);
}

void ReplayPlayer::Fail(long frame, const std::string& what) {
    // Later mismatches are often consequences of the first, so they don't replace it.
    if (failed_) return;
    failed_ = true;
    // If hashes differ from frame 40 and the digest of frame 60 names an object, the message
    // starts at frame 40 and gives the object at frame 60.
    if (firstDiffering_ && firstDiffering_ < frame)
        failure_ = "frame " + std::to_string(firstDiffering_) + ": play differs from the record; at frame " +
                   std::to_string(frame) + ": " + what;
    else
        failure_ = "frame " + std::to_string(frame) + ": " + what;
    runtime_.RequestQuit();
}

// Digests hold changes only, so each must be applied in order before comparing; skipping one would
// leave objects_ and store_ behind the record. Objects are compared first, then the store, and the
// first difference ends the check.
void ReplayPlayer::Check(long frame, const ReplayDigest& d) {
    for (auto& [key, path] : d.names) names_[key] = path;
    for (auto& [key, hash] : d.changed) objects_[key] = hash;
    for (std::uint64_t key : d.removed) objects_.erase(key);
    for (const PrefsEntry& e : d.storeChanged) store_[e.key] = e.value;
    for (const std::string& key : d.storeRemoved) store_.erase(key);

    WorldDigest::Objects(runtime_.world(), scratch_);
    std::unordered_set<std::uint64_t> live;
    live.reserve(scratch_.size());
    for (const WorldDigest::Object& o : scratch_) {
        live.insert(o.key);
        auto it = objects_.find(o.key);
        if (it == objects_.end())
            return Fail(frame, "object '" + WorldDigest::PathOf(runtime_.world(), o.object) +
                                   "' is active in the replay, not in the record");
        if (it->second != o.transform)
            return Fail(frame, "object '" + WorldDigest::PathOf(runtime_.world(), o.object) +
                                   "' is not where the record has it (replayed: " +
                                   WorldDigest::DescribeTransform(o.object) + ")");
    }
    // Each live key was found in objects_ above, so equal sizes mean equal sets, and a difference
    // means the record has an object that play lacks. Its path comes from names_, as there is no
    // live object to ask.
    if (live.size() != objects_.size()) {
        for (auto& [key, hash] : objects_) {
            if (live.count(key)) continue;
            auto name = names_.find(key);
            return Fail(frame, "object '" + (name == names_.end() ? std::string("?") : name->second) +
                                   "' is active in the record, not in the replay");
        }
    }
    std::map<std::string, PrefsValue> now;
    for (PrefsEntry& e : WorldDigest::Store(runtime_)) now.emplace(std::move(e.key), std::move(e.value));
    auto a = store_.begin();
    auto b = now.begin();
    // Walks both stores together in ascending key order, so the smaller key is missing on the
    // other side. With a and c recorded but a and b replayed, a matches, then b sorts before c and
    // is reported as absent in the record.
    while (a != store_.end() || b != now.end()) {
        if (b == now.end() || (a != store_.end() && a->first < b->first))
            return Fail(frame, "store key '" + a->first + "': recorded " + WorldDigest::Describe(a->second) +
                                   ", absent in the replay");
        if (a == store_.end() || b->first < a->first)
            return Fail(frame, "store key '" + b->first + "': absent in the record, replayed " +
                                   WorldDigest::Describe(b->second));
        if (!WorldDigest::Same(a->second, b->second))
            return Fail(frame, "store key '" + a->first + "': recorded " + WorldDigest::Describe(a->second) +
                                   ", replayed " + WorldDigest::Describe(b->second));
        ++a;
        ++b;
    }
}

}  // namespace engine
