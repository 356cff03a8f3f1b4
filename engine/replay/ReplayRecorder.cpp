/*
 * Listens to a running session and passes what it hears to a ReplayWriter in the order it happens.
 * The constructor writes the header and then hooks into the runtime; from there each frame gives a
 * Frame record, the events heard during it, a transform hash and, at the interval, a digest.
 * Digests hold only differences, so objects_ and store_ carry the world as last written. Finish
 * must be called to complete the file, as the destructor only unhooks.
 */
#include "engine/replay/ReplayRecorder.h"

#include <unordered_set>

#include "engine/core/DateTime.h"
#include "engine/core/Input.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/RandomSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/replay/ReplayBuild.h"
#include "engine/replay/ReplayClock.h"

namespace engine {

ReplayRecorder::ReplayRecorder(Runtime& runtime, const std::filesystem::path& file,
                               std::map<std::string, std::string> session, int digestInterval)
    : runtime_(runtime), file_(file), writer_(file), interval_(digestInterval < 1 ? 1 : digestInterval) {
    ReplayHeader h;
    h.product = runtime.settings().productName;
    h.version = runtime.settings().version;
    h.screenWidth = runtime.screen().width;
    h.screenHeight = runtime.screen().height;
    h.seed = runtime.random().sessionSeed();
    h.clockTicks = ReplayClock::SystemTicks();
    h.utcOffsetSeconds = ReplayClock::SystemOffsetSeconds();
    h.digestInterval = interval_;
    h.store = WorldDigest::Store(runtime);
    h.session = std::move(session);
    // The header already holds the starting store, so the first digest lists only what changed
    // since.
    for (const PrefsEntry& e : h.store) store_[e.key] = e.value;
    // The session's clock from its first read on, the same as its replay's.
    zone_ = ReplayClock::Install(runtime, h.clockTicks, h.utcOffsetSeconds);
    screenW_ = h.screenWidth;
    screenH_ = h.screenHeight;
    base_ = runtime.time().frameCount;
    writer_.Header(h);

    runtime.SetSessionTap(this);
    runtime.input().SetObserver([this](const InputEvent& e) { writer_.Input(e); });
    WebRequestSystem::SetAnswerLog(runtime, this);
    attached_ = true;
}

ReplayRecorder::~ReplayRecorder() {
    Detach();
    ReplayClock::RestoreZone(zone_);
}

void ReplayRecorder::Detach() {
    if (!attached_) return;
    attached_ = false;
    // A tap or answer log that has since been replaced by another is left in place.
    if (runtime_.sessionTap() == this) runtime_.SetSessionTap(nullptr);
    runtime_.input().SetObserver(nullptr);
    if (WebRequestSystem::AnswerLog(runtime_) == this) WebRequestSystem::SetAnswerLog(runtime_, nullptr);
}

double ReplayRecorder::BeginFrame(long, double dt) {
    writer_.Frame(dt);
    const auto& screen = runtime_.screen();
    // The Screen record comes after Frame because the reader attaches it to the latest frame. The
    // header covers the starting size.
    if (screen.width != screenW_ || screen.height != screenH_) {
        screenW_ = screen.width;
        screenH_ = screen.height;
        writer_.Screen(screenW_, screenH_);
    }
    return dt;
}

void ReplayRecorder::EndFrame(long frame) {
    // Counted from where recording began: with base_ 3 and an interval of 60, the first digest
    // falls on runtime frame 63.
    frames_ = frame - base_;
    writer_.Transforms(WorldDigest::Transforms(runtime_.world()));
    if (frames_ % interval_ == 0) WriteDigest();
}

bool ReplayRecorder::FocusChange(bool paused) {
    writer_.Focus(paused);
    return true;
}

void ReplayRecorder::Answered(std::uint64_t sequence, const WebRequest& request) {
    WebAnswer a;
    a.sequence = sequence;
    a.method = request.method();
    a.url = request.url();
    a.result = static_cast<int>(request.result());
    a.status = request.responseCode();
    a.error = request.error();
    a.headers = request.responseHeaders();
    const auto& bytes = request.downloadHandler().data();
    a.body.assign(bytes.begin(), bytes.end());
    writer_.Answer(a);
}

void ReplayRecorder::HostAnswered(const HostAnswer& answer) {
    // Detach does not unhook the recorder from the platform's bridge, so calls can still come
    // after Finish. A record behind the End would make the reader refuse the file.
    if (attached_) writer_.HostAnswer(answer);
}

void ReplayRecorder::HostDelivered(const HostMessage& message) {
    if (attached_) writer_.HostMessage(message);
}

void ReplayRecorder::WriteDigest() {
    lastDigest_ = frames_;
    ReplayDigest d;
    WorldDigest::Objects(runtime_.world(), scratch_);
    std::unordered_set<std::uint64_t> live;
    live.reserve(scratch_.size());
    for (const WorldDigest::Object& o : scratch_) {
        live.insert(o.key);
        auto it = objects_.find(o.key);
        // An object not seen at the last digest gives its path once, along with its first hash.
        // One that vanished and came back counts as new, since the loop below erased it.
        if (it == objects_.end()) {
            d.names.emplace_back(o.key, WorldDigest::PathOf(runtime_.world(), o.object));
            objects_.emplace(o.key, o.transform);
            d.changed.emplace_back(o.key, o.transform);
        } else if (it->second != o.transform) {
            it->second = o.transform;
            d.changed.emplace_back(o.key, o.transform);
        }
    }
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        d.removed.push_back(it->first);
        it = objects_.erase(it);
    }
    std::map<std::string, PrefsValue> now;
    for (PrefsEntry& e : WorldDigest::Store(runtime_)) now.emplace(std::move(e.key), std::move(e.value));
    for (auto& [key, value] : now) {
        auto it = store_.find(key);
        if (it == store_.end() || !WorldDigest::Same(it->second, value))
            d.storeChanged.push_back({key, value});
    }
    // store_ must still be the old store here; it is replaced only once both comparisons are done.
    for (auto& [key, value] : store_)
        if (!now.count(key)) d.storeRemoved.push_back(key);
    store_ = std::move(now);
    writer_.Digest(d);
}

bool ReplayRecorder::Finish(std::string* error) {
    // A second call writes nothing and only reports how the first went.
    if (!attached_) return !writer_.failed();
    // With an interval of 60 and 130 frames, digests fall on 60 and 120 and this adds the one for
    // 130. At 120 frames it is skipped, as the reader refuses two digests in one frame.
    if (frames_ > 0 && lastDigest_ != frames_) WriteDigest();
    Detach();
    writer_.End(ReplayBuild::Resources(runtime_), frames_);
    if (writer_.failed() && error) *error = "cannot write the replay " + file_.string();
    return !writer_.failed();
}

}  // namespace engine
