/*
 * Turns a ReplayHeader into JSON text and reads it back, checking each field on the way in. Write
 * and Read have to agree on names and encodings: seed and clock ticks travel as decimal strings,
 * floats as bit patterns, and store bytes that aren't UTF-8 as hex. Read's checks throw
 * ReplayError with the caller's label in front, and since the header is built locally, a failed
 * read hands out no half-filled one.
 */
#include "engine/replay/ReplayHeaderJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>

#include "engine/core/JsonReader.h"

namespace engine {

namespace {

using nlohmann::json;

// Keys and strings of the store are bytes; JSON text holds only UTF-8, so other bytes go
// as hex under a second name.
bool IsUtf8(const std::string& s) {
    // Serialising is the test itself: by default the library's dump throws on a string that is not
    // valid UTF-8.
    try {
        (void)json(s).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Undoes Hex and accepts just its lowercase digits: "3a" gives 3 * 16 + 10 = 58. On false, `out`
// may already hold the bytes decoded before the bad digit, so callers must not use it.
bool Unhex(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[i + k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out.push_back(static_cast<char>(v));
    }
    return true;
}

// Writes exactly one of the two names, which is how GetBytes knows the encoding: a key holding the
// single byte 0xFF is stored as "keyHex": "ff".
void PutBytes(json& j, const char* name, const std::string& value) {
    if (IsUtf8(value))
        j[name] = value;
    else
        j[std::string(name) + "Hex"] = Hex(value);
}

// Callers count on this never returning: they dereference the iterator or use the value right
// after the check.
[[noreturn]] void Bad(const std::string& label, const std::string& why) {
    throw ReplayError(label + ": the header " + why);
}

// Reads what PutBytes wrote. The plain name is tried first, so a hex twin beside it is ignored;
// `where` names the row in the error.
std::string GetBytes(const json& j, const char* name, const std::string& label, const std::string& where) {
    if (auto it = j.find(name); it != j.end()) {
        if (!it->is_string()) Bad(label, where + "'s \"" + name + "\" is not a string");
        return it->get<std::string>();
    }
    std::string hexName = std::string(name) + "Hex", out;
    auto it = j.find(hexName);
    if (it == j.end()) Bad(label, where + " has no \"" + name + "\"");
    if (!it->is_string() || !Unhex(it->get<std::string>(), out))
        Bad(label, where + "'s \"" + hexName + "\" is not hex");
    return out;
}

// The result refers into `j`, so it is valid just as long as that object is.
const json& Field(const json& j, const char* name, const std::string& label) {
    auto it = j.find(name);
    if (it == j.end()) Bad(label, std::string("has no \"") + name + "\"");
    return *it;
}

std::int64_t Integer(const json& j, const char* name, std::int64_t lo, std::int64_t hi,
                     const std::string& label) {
    const json& v = Field(j, name, label);
    if (!v.is_number_integer()) Bad(label, std::string("\"") + name + "\" is not an integer");
    // A value above the signed 64-bit range would turn negative when read as signed (2^64 - 1
    // becomes -1) and the message would be decided on a wrong number, so it is compared while
    // unsigned. The cast requires `hi` not to be negative, which holds for the ranges passed here.
    const bool huge = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi);
    const std::int64_t n = huge ? hi : v.get<std::int64_t>();
    if (huge || n < lo || n > hi)
        Bad(label, std::string("\"") + name + "\" is " + v.dump() + ", outside " + std::to_string(lo) + ".." +
                       std::to_string(hi));
    return n;
}

// Beyond 2^53 a JSON number is not exact in every reader: 64-bit values go as decimal text.
std::uint64_t Decimal(const json& j, const char* name, const std::string& label) {
    const json& v = Field(j, name, label);
    if (!v.is_string()) Bad(label, std::string("\"") + name + "\" is not a decimal string");
    const std::string s = v.get<std::string>();
    // The largest 64-bit value, 18446744073709551615, has 20 digits.
    if (s.empty() || s.size() > 20) Bad(label, std::string("\"") + name + "\" is not a decimal string");
    std::uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') Bad(label, std::string("\"") + name + "\" is not a decimal string");
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since the product itself could wrap. With n at
        // 1844674407370955161, a last digit of 5 still fits and a 6 is refused.
        if (n > (UINT64_MAX - d) / 10) Bad(label, std::string("\"") + name + "\" is beyond 64 bits");
        n = n * 10 + d;
    }
    return n;
}

}  // namespace

std::string ReplayHeaderJson::Write(const ReplayHeader& h) {
    json j;
    j["format"] = h.format;
    j["product"] = h.product;
    j["version"] = h.version;
    j["screen"] = {{"width", h.screenWidth}, {"height", h.screenHeight}};
    j["seed"] = std::to_string(h.seed);
    j["clock"] = {{"utcTicks", std::to_string(h.clockTicks)}, {"utcOffsetSeconds", h.utcOffsetSeconds}};
    j["digestInterval"] = h.digestInterval;
    // Set explicitly, like the array below: a json value left untouched is null, which Read would
    // refuse for a session without options.
    j["session"] = json::object();
    for (auto& [k, v] : h.session) j["session"][k] = v;
    json store = json::array();
    for (const PrefsEntry& e : h.store) {
        json row;
        PutBytes(row, "key", e.key);
        row["type"] = PrefsTypeName(e.type());
        if (auto* s = std::get_if<std::string>(&e.value)) {
            PutBytes(row, "value", *s);
        } else if (auto* i = std::get_if<std::int32_t>(&e.value)) {
            row["value"] = *i;
        } else {
            // The bit pattern: NaNs and -0 come back as they were.
            std::uint32_t bits = 0;
            // For 1.0 the row gets "bits" 1065353216 and, as a courtesy, "value" 1.0. A NaN or an
            // infinity has no JSON number, so such a row carries its bits alone.
            const float f = std::get<float>(e.value);
            std::memcpy(&bits, &f, sizeof bits);
            row["bits"] = bits;
            if (std::isfinite(f)) row["value"] = f;  // for the reader of the file; "bits" is what counts
        }
        store.push_back(std::move(row));
    }
    j["store"] = std::move(store);
    return j.dump();
}

ReplayHeader ReplayHeaderJson::Read(const std::string& text, const std::string& label) {
    json j;
    try {
        j = JsonReader::Parse(text, label, 16);
    } catch (const JsonReadError& e) {
        throw ReplayError(label + ": the header is not JSON: " + e.what());
    }
    if (!j.is_object()) Bad(label, "is not a JSON object");
    ReplayHeader h;
    // The format is checked ahead of the other fields, so that a header in another format is
    // reported as that and not as missing some field.
    h.format = static_cast<int>(Integer(j, "format", 0, INT32_MAX, label));
    if (h.format != kReplayFormatVersion)
        throw ReplayError(label + ": written in replay format " + std::to_string(h.format) +
                          "; this build reads format " + std::to_string(kReplayFormatVersion));
    const json& product = Field(j, "product", label);
    const json& version = Field(j, "version", label);
    if (!product.is_string() || !version.is_string()) Bad(label, "names no product and version");
    h.product = product.get<std::string>();
    h.version = version.get<std::string>();
    const json& screen = Field(j, "screen", label);
    if (!screen.is_object()) Bad(label, "\"screen\" is not an object");
    h.screenWidth = static_cast<int>(Integer(screen, "width", 1, 16384, label));
    h.screenHeight = static_cast<int>(Integer(screen, "height", 1, 16384, label));
    h.seed = Decimal(j, "seed", label);
    const json& clock = Field(j, "clock", label);
    if (!clock.is_object()) Bad(label, "\"clock\" is not an object");
    const std::uint64_t ticks = Decimal(clock, "utcTicks", label);
    // Compared before the cast: anything within this limit also fits a signed 64-bit integer, so
    // the conversion below loses nothing.
    if (ticks > 3'155'378'975'999'999'999ull) Bad(label, "\"utcTicks\" is beyond the calendar");
    h.clockTicks = static_cast<std::int64_t>(ticks);
    // One day either way, in seconds.
    h.utcOffsetSeconds = static_cast<int>(Integer(clock, "utcOffsetSeconds", -86400, 86400, label));
    h.digestInterval = static_cast<int>(Integer(j, "digestInterval", 1, 1'000'000, label));
    const json& session = Field(j, "session", label);
    if (!session.is_object()) Bad(label, "\"session\" is not an object");
    for (auto& [k, v] : session.items()) {
        if (!v.is_string()) Bad(label, "session option \"" + k + "\" is not a string");
        h.session[k] = v.get<std::string>();
    }
    const json& store = Field(j, "store", label);
    if (!store.is_array()) Bad(label, "\"store\" is not an array");
    for (const json& row : store) {
        if (!row.is_object()) Bad(label, "store row is not an object");
        PrefsEntry e;
        e.key = GetBytes(row, "key", label, "a store row");
        const json& type = Field(row, "type", label);
        // A type that is no string becomes empty text and ends in the last branch, with the same
        // error as an unknown type name.
        const std::string t = type.is_string() ? type.get<std::string>() : "";
        if (t == "string") {
            e.value = GetBytes(row, "value", label, "store row '" + e.key + "'");
        } else if (t == "int") {
            e.value = static_cast<std::int32_t>(Integer(row, "value", INT32_MIN, INT32_MAX, label));
        } else if (t == "float") {
            // "value" is not looked at for a float; the 32 bits are copied back unchanged.
            const auto bits = static_cast<std::uint32_t>(Integer(row, "bits", 0, UINT32_MAX, label));
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            e.value = f;
        } else {
            Bad(label, "store row '" + e.key + "' has no type string, int or float");
        }
        h.store.push_back(std::move(e));
    }
    return h;
}

}  // namespace engine
