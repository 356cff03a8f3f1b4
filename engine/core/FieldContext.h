#pragma once
// What a field codec gets besides the value: where in the document it is (for error
// messages), how object references are resolved, written and remapped.

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Object;

// A value of the wrong kind or an unresolvable reference; `path` is the field path
// ("entries[2].name"), `detail` what is wrong with it.
struct FieldError : std::runtime_error {
    FieldError(std::string path_, std::string detail_)
        : std::runtime_error(path_.empty() ? detail_ : "field '" + path_ + "': " + detail_),
          path(std::move(path_)),
          detail(std::move(detail_)) {}
    std::string path;
    std::string detail;
};

// Reading fields from JSON.
struct FieldReadContext {
    // Unknown keys are errors (scene and template files); JSON records ignore them.
    bool strict = false;
    // Resolves {"ref":"<id>"} once every object of the file exists; empty outside
    // scene and template files. `assign` may throw FieldError for a target of the wrong kind.
    std::function<void(const std::string& id, std::function<void(Object*)> assign)> deferRef;
    // Set while a property is read into a temporary: a deferred reference would dangle.
    int propertyDepth = 0;

    void Push(std::string_view name) { path_.push_back({name, 0, false}); }
    void PushIndex(size_t index) { path_.push_back({{}, index, true}); }
    void Pop() { path_.pop_back(); }
    std::string Path() const {
        std::string out;
        for (auto& s : path_) {
            if (s.isIndex) {
                out += "[" + std::to_string(s.index) + "]";
            } else {
                if (!out.empty()) out += '.';
                out += s.name;
            }
        }
        return out;
    }
    [[noreturn]] void Fail(std::string detail) const { throw FieldError(Path(), std::move(detail)); }

private:
    struct Segment {
        std::string_view name;
        size_t index;
        bool isIndex;
    };
    std::vector<Segment> path_;
};

// Keeps a path segment for the length of a scope, exceptions included.
class FieldPathScope {
public:
    FieldPathScope(FieldReadContext& ctx, std::string_view name) : ctx_(ctx) { ctx.Push(name); }
    FieldPathScope(FieldReadContext& ctx, size_t index) : ctx_(ctx) { ctx.PushIndex(index); }
    ~FieldPathScope() { ctx_.Pop(); }
    FieldPathScope(const FieldPathScope&) = delete;
    FieldPathScope& operator=(const FieldPathScope&) = delete;

private:
    FieldReadContext& ctx_;
};

// Writing fields to JSON.
struct FieldWriteContext {
    // How a reference to a world object is written; empty: {"instanceID": n}.
    std::function<nlohmann::ordered_json(const Object*)> refToJson;
};

// Copying fields from an original to its copy (Instantiate): references to objects of
// the copied subtree go to their copies, all others are kept.
class FieldCopyContext {
public:
    void Add(const Object* original, Object* copy) {
        map_.emplace_back(original, copy);
        sorted_ = false;
    }
    void Reserve(size_t n) { map_.reserve(n); }
    // Call once all pairs are in, before the first Remap.
    void Seal() {
        std::sort(map_.begin(), map_.end(), [](auto& a, auto& b) { return a.first < b.first; });
        sorted_ = true;
    }
    Object* Remap(Object* o) const {
        if (!o || !sorted_) return o;
        auto it = std::lower_bound(map_.begin(), map_.end(), o,
                                   [](auto& e, const Object* k) { return e.first < k; });
        return it != map_.end() && it->first == o ? it->second : o;
    }

private:
    std::vector<std::pair<const Object*, Object*>> map_;
    bool sorted_ = true;
};

}  // namespace engine
