#include "engine/core/JsonReader.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {
template <class J>
J ParseChecked(std::string_view text, const std::string& origin, int maxDepth) {
    std::string why = JsonReader::CheckShape(text, maxDepth);
    if (!why.empty()) throw JsonReadError(origin + ": " + why);
    try {
        return J::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // parse_error for bad syntax, out_of_range for a number too large for a double.
        throw JsonReadError(origin + ": " + e.what());
    }
}

using Ordered = nlohmann::ordered_json;
// An ordered object's members as the vector they are: indexed by position, appended to
// without the map's own search.
using Members = Ordered::object_t::Container;

// The members of one object by key: positions in the object, hashed by the key there.
class MemberIndex {
public:
    explicit MemberIndex(const Members& members) : set_(0, Hash{&members}, Equal{&members}) {
        set_.reserve(members.size() * 2);
        for (size_t i = 0; i < members.size(); ++i) set_.insert(i);
    }
    // The position of `key`, or npos.
    size_t Find(std::string_view key) const {
        auto it = set_.find(key);
        return it == set_.end() ? npos : *it;
    }
    void Add(size_t position) { set_.insert(position); }
    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    struct Hash {
        using is_transparent = void;
        const Members* members;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
        size_t operator()(size_t i) const { return (*this)(std::string_view((*members)[i].first)); }
    };
    struct Equal {
        using is_transparent = void;
        const Members* members;
        std::string_view Key(size_t i) const { return (*members)[i].first; }
        bool operator()(size_t a, size_t b) const { return Key(a) == Key(b); }
        bool operator()(std::string_view a, size_t b) const { return a == Key(b); }
        bool operator()(size_t a, std::string_view b) const { return Key(a) == b; }
    };
    std::unordered_set<size_t, Hash, Equal> set_;
};

// Builds a document with its members in text order. The ordered object's own insert
// looks for the key among all members first, which made an object of n members cost
// n^2 / 2 key comparisons; here members are appended and duplicates found through a
// hash index once an object is large enough for one to pay. A repeated key keeps its
// first place and takes the last value, as the library's own parser does.
class OrderedBuilder {
public:
    using string_t = Ordered::string_t;

    Ordered root;
    std::string error;

    bool null() { return Value(nullptr) != nullptr; }
    bool boolean(bool v) { return Value(v) != nullptr; }
    bool number_integer(Ordered::number_integer_t v) { return Value(v) != nullptr; }
    bool number_unsigned(Ordered::number_unsigned_t v) { return Value(v) != nullptr; }
    bool number_float(Ordered::number_float_t v, const string_t&) { return Value(v) != nullptr; }
    bool string(string_t& v) { return Value(std::move(v)) != nullptr; }
    bool binary(Ordered::binary_t& v) { return Value(std::move(v)) != nullptr; }
    bool start_object(std::size_t) {
        open_.push_back({Value(Ordered::value_t::object), nullptr});
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back({Value(Ordered::value_t::array), nullptr});
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool key(string_t& key) {
        Open& o = open_.back();
        Members& members = *o.value->get_ptr<Ordered::object_t*>();
        size_t at = MemberIndex::npos;
        if (o.index) {
            at = o.index->Find(key);
        } else {
            for (size_t i = 0; i < members.size() && at == MemberIndex::npos; ++i)
                if (members[i].first == key) at = i;
        }
        if (at == MemberIndex::npos) {
            // A member's key is const, so the vector's own growth copies the members, with
            // every value already built below them; grown here, the values move.
            if (members.size() == members.capacity()) {
                Members grown;
                grown.reserve(std::max<size_t>(4, members.capacity() * 2));
                for (auto& m : members) grown.emplace_back(m.first, std::move(m.second));
                members.swap(grown);
            }
            members.emplace_back(std::move(key), nullptr);
            at = members.size() - 1;
            if (o.index)
                o.index->Add(at);
            else if (members.size() >= kIndexFrom)
                o.index = std::make_unique<MemberIndex>(members);
        }
        member_ = &members[at].second;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        error = e.what();
        return false;
    }

private:
    // Below this many members a plain scan is cheaper than hashing.
    static constexpr size_t kIndexFrom = 16;

    struct Open {
        Ordered* value;
        std::unique_ptr<MemberIndex> index;
    };

    template <class V>
    Ordered* Value(V&& v) {
        if (open_.empty()) {
            root = Ordered(std::forward<V>(v));
            return &root;
        }
        Ordered& parent = *open_.back().value;
        if (parent.is_array()) {
            auto& items = *parent.get_ptr<Ordered::array_t*>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *member_ = Ordered(std::forward<V>(v));
        return member_;
    }

    std::vector<Open> open_;
    Ordered* member_ = nullptr;
};
// What may stand next to another such byte inside one token (a number, true, false,
// null), so that the whitespace between two of them keeps them apart.
bool Joins(char c) {
    switch (c) {
        case '{':
        case '}':
        case '[':
        case ']':
        case ',':
        case ':':
        case '"':
            return false;
        default:
            return true;
    }
}

bool Blank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// CheckShape's verdict on the text, and the text without the whitespace between its
// tokens in `out`. Indentation is most of a file written for people to read, and the
// library's lexer pays for each byte of it. One space stays where two tokens would run
// together ("1 2", "true false"), so that the copy reads as the same tokens as the text,
// valid or not.
std::string CheckAndCompact(std::string_view text, int maxDepth, std::string& out) {
    out.resize(text.size());
    const char* p = text.data();
    const char* const end = p + text.size();
    char* o = out.data();
    char* const begin = o;
    int depth = 0;
    auto at = [&] { return std::to_string(p - text.data()); };
    while (p < end) {
        const char c = *p;
        if (Blank(c)) {
            while (++p < end && Blank(*p)) {
            }
            if (p < end && o > begin && Joins(o[-1]) && Joins(*p)) *o++ = ' ';
            continue;
        }
        if (c == '\0') return "a NUL byte at byte " + at() + " (JSON text has none)";
        *o++ = c;
        ++p;
        if (c == '"') {
            // The string as it is, up to its closing quote.
            while (p < end && *p != '"') {
                if (*p == '\0') return "a NUL byte at byte " + at() + " (JSON text has none)";
                if (*p == '\\' && p + 1 < end) {
                    if (p[1] == '\0') {
                        ++p;
                        return "a NUL byte at byte " + at() + " (JSON text has none)";
                    }
                    *o++ = *p++;
                }
                *o++ = *p++;
            }
            if (p < end) *o++ = *p++;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                --p;
                return "nested deeper than " + std::to_string(maxDepth) + " levels at byte " + at();
            }
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    out.resize(static_cast<size_t>(o - begin));
    return {};
}

}  // namespace

std::string JsonReader::CheckShape(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The parser takes a NUL for the end of the text and would ignore what follows.
        if (c == '\0') return "a NUL byte at byte " + std::to_string(i) + " (JSON text has none)";
        // Brackets inside a string do not nest, and an escaped quote does not end it.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, the text "[[[" fails at byte 2, its third bracket.
            if (++depth > maxDepth)
                return "nested deeper than " + std::to_string(maxDepth) + " levels at byte " +
                       std::to_string(i);
        } else if (c == ']' || c == '}') {
            // A stray closer must not take the depth below zero, which would let later text nest
            // deeper than the limit; the parser reports the closer itself.
            if (depth > 0) --depth;
        }
    }
    return {};
}

nlohmann::ordered_json JsonReader::ParseOrdered(std::string_view text, const std::string& origin,
                                                int maxDepth) {
    std::string compact;
    std::string why = CheckAndCompact(text, maxDepth, compact);
    if (!why.empty()) throw JsonReadError(origin + ": " + why);
    // parse_error for bad syntax, out_of_range for a number too large for a double: both
    // come to the builder with the library's own message. The compact copy parses as the
    // text does; a text that fails is parsed again as it is, for the line and column the
    // message gives.
    OrderedBuilder builder;
    if (Ordered::sax_parse(compact, &builder)) return std::move(builder.root);
    OrderedBuilder again;
    if (!Ordered::sax_parse(text, &again)) throw JsonReadError(origin + ": " + again.error);
    throw JsonReadError(origin + ": " + builder.error);
}

nlohmann::json JsonReader::Parse(std::string_view text, const std::string& origin, int maxDepth) {
    return ParseChecked<nlohmann::json>(text, origin, maxDepth);
}

}  // namespace engine
