/*
 * Keeps tweens and callbacks sorted on a timeline and plays them as one tween. The building calls
 * check their input and place items until the sequence starts or is nested. After that the base
 * class's GotoElapsed drives ApplyLoop, which eases the loop's two local times into timeline
 * positions and has Traverse move the nested tweens between them. Nested tweens are driven through
 * their own GotoElapsed, not through Advance, so their delay is worked out here.
 */
#include "engine/tween/SequenceCore.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool SequenceCore::TargetsAlive() const {
    if (!TargetAlive()) return false;
    for (auto& slot : nestedTargets_)
        if (!slot->object) return false;
    return true;
}

void SequenceCore::CollectTargets(std::vector<std::shared_ptr<ObjectSlot>>& out) const {
    TweenCore::CollectTargets(out);
    for (auto& slot : nestedTargets_)
        if (std::find(out.begin(), out.end(), slot) == out.end()) out.push_back(slot);
}

std::string SequenceCore::CheckOpen(const char* op) const {
    // Once started, items_ must stay as it is: Traverse holds a reference into it while callbacks
    // run, and those callbacks may call the building methods.
    if (!active()) return std::string(op) + ": the sequence has been killed";
    if (started()) return std::string(op) + ": the sequence has already started";
    // Its place in the outer timeline was fixed by its length when it went in.
    if (nested()) return std::string(op) + ": the sequence is inside another one; build it before nesting it";
    return {};
}

void SequenceCore::Place(Item item) {
    // upper_bound puts an item after the others with the same start, which keeps the order of
    // adding.
    auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                               [](double s, const Item& i) { return s < i.start; });
    // An item of span 7 placed at 2 stretches a timeline of length 5 to 9; one that ends earlier
    // leaves the length alone.
    duration_ = std::max(duration_, item.start + item.span);
    lastStart_ = item.start;
    items_.insert(at, std::move(item));
}

void SequenceCore::Shift(double by) {
    for (auto& item : items_) item.start += by;
    duration_ += by;
}

std::string SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& tween) {
    if (auto err = CheckOpen("Insert"); !err.empty()) return err;
    if (!tween) return "Insert: the tween is null";
    if (tween.get() == this) return "Insert: a sequence cannot contain itself";
    if (!tween->active()) return "Insert: the tween has been killed";
    if (tween->nested()) return "Insert: the tween is already inside a sequence";
    if (tween->started()) return "Insert: the tween has already started";
    // Its total duration is infinite, so nothing could be placed after it.
    if (tween->loops < 0) return "Insert: a tween with endless loops cannot be inside a sequence";
    // Written as a negation so that NaN is refused too.
    if (!(at >= 0) || !std::isfinite(at)) return "Insert: the time must be 0 or more";
    // Marked only after every check has passed, so a refused tween can still be used elsewhere.
    tween->MarkNested();
    tween->CollectTargets(nestedTargets_);
    // The span covers the delay and all loops: delay 1 and three loops of 2 seconds make 7.
    Place({tween, nullptr, at, tween->delay + tween->TotalDuration()});
    return {};
}

std::string SequenceCore::Prepend(const std::shared_ptr<TweenCore>& tween) {
    if (auto err = CheckOpen("Prepend"); !err.empty()) return err;
    // Tested before the shift, since a refusal after it would leave the timeline moved with a gap
    // at its start.
    if (!tween || tween.get() == this || !tween->active() || tween->nested() || tween->started() ||
        tween->loops < 0)
        return Insert(0, tween);  // the same checks, the same messages
    Shift(tween->delay + tween->TotalDuration());
    return Insert(0, tween);
}

std::string SequenceCore::InsertCallback(double at, Callback cb) {
    if (auto err = CheckOpen("InsertCallback"); !err.empty()) return err;
    if (!cb) return "InsertCallback: the callback is null";
    if (!(at >= 0) || !std::isfinite(at)) return "InsertCallback: the time must be 0 or more";
    Place({nullptr, std::move(cb), at, 0});
    return {};
}

std::string SequenceCore::AppendInterval(double interval) {
    if (auto err = CheckOpen("AppendInterval"); !err.empty()) return err;
    if (!(interval >= 0) || !std::isfinite(interval)) return "AppendInterval: the interval must be 0 or more";
    // An interval is no item, only added length. A following Join therefore starts together with
    // the interval, while a following Append starts after it.
    lastStart_ = duration_;
    duration_ += interval;
    return {};
}

std::string SequenceCore::PrependInterval(double interval) {
    if (auto err = CheckOpen("PrependInterval"); !err.empty()) return err;
    if (!(interval >= 0) || !std::isfinite(interval))
        return "PrependInterval: the interval must be 0 or more";
    Shift(interval);
    lastStart_ = 0;
    return {};
}

double SequenceCore::Eased(int loop, double local) const {
    // On a mirrored loop the position runs from the end to the start. With length 4 and linear
    // ease, local time 1 of the second yoyo loop gives 4 * 0.75 = 3.
    return duration_ * Easing::Evaluate(ease, static_cast<float>(Mirrored(loop, local)), easeParams);
}

void SequenceCore::ApplyLoop(int loop, double fromLocal, double toLocal, bool fromStart) {
    Traverse(Eased(loop, fromLocal), Eased(loop, toLocal), fromStart);
}

void SequenceCore::Traverse(double from, double to, bool fromStart) {
    if (to >= from) {
        // active() is asked again at each item because a callback or a nested tween's event may
        // kill the sequence midway.
        for (size_t i = 0; i < items_.size() && active(); ++i) {
            Item& item = items_[i];
            if (!item.tween) {
                // The move excludes its starting point and includes its end, so a callback on the
                // border of two moves fires once. fromStart lets in a callback at the very start,
                // such as time 0.
                if ((item.start > from || (fromStart && item.start >= from)) && item.start <= to)
                    FireNow(item.callback);
                continue;
            }
            // Passed in an earlier move (so left at its end), or not reached yet: the
            // tween itself is not touched, which keeps long sequences cheap.
            if (from >= item.start + item.span && item.span > 0) continue;
            if (to < item.start) continue;
            double local = to - item.start - item.tween->delay;
            if (local < 0) continue;  // still waiting out its delay
            // A step beyond the item is cut to the tween's own total, so it ends exactly. With
            // start 2, delay 1 and span 7, position 5 gives 2 and position 20 gives 6.
            item.tween->GotoElapsed(std::min(local, item.span - item.tween->delay));
        }
    } else {
        // Going back, the latest items are undone first, so the earliest tween of a shared
        // property has the last word.
        for (size_t i = items_.size(); i-- > 0 && active();) {
            Item& item = items_[i];
            if (!item.tween) {
                // The mirror of the forward rule: the point the move leaves is excluded, the one
                // it reaches is included.
                if (item.start < from && item.start >= to) FireNow(item.callback);
                continue;
            }
            // A tween that never started has captured nothing to go back to.
            if (!item.tween->started() || from < item.start) continue;
            // A position before the tween's start gives 0, which puts it back on its start value.
            double local = std::max(0.0, to - item.start - item.tween->delay);
            item.tween->GotoElapsed(std::min(local, item.span - item.tween->delay));
        }
    }
}

void SequenceCore::RewindToStart() {
    // Latest first, so that tweens of one property end on the earliest one's start.
    for (size_t i = items_.size(); i-- > 0 && active();)
        if (items_[i].tween && items_[i].tween->started()) items_[i].tween->GotoElapsed(0);
}

}  // namespace engine
