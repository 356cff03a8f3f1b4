/*
 * Maps a network address to a configured place by longest-prefix match. Addresses of both families
 * become 16 bytes, so one comparison serves IPv4 and IPv6. The constructor seeds the loopback
 * networks, Load adds or replaces entries through Parse, and Lookup scans the list without
 * changing it.
 */
#include "server/LocationTable.h"

#include <arpa/inet.h>

#include <cstring>
#include <stdexcept>

namespace vesko::server {

namespace {

// Any address as 16 bytes: IPv4 as its IPv4-mapped IPv6 form.
bool ToBytes(const std::string& text, std::array<unsigned char, 16>& out) {
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        out.fill(0);
        out[10] = out[11] = 0xff;
        std::memcpy(out.data() + 12, &v4, 4);
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(out.data(), &v6, 16);
        return true;
    }
    return false;
}

bool Matches(const std::array<unsigned char, 16>& a, const std::array<unsigned char, 16>& net, int prefix) {
    // Whole bytes are compared first, then the leftover bits. Prefix 108 gives 13 bytes and 4
    // bits, hence mask f0; prefix 128 leaves no bits and returns before indexing past the array.
    int full = prefix / 8, rest = prefix % 8;
    if (std::memcmp(a.data(), net.data(), full) != 0) return false;
    if (rest == 0) return true;
    unsigned char mask = (unsigned char)(0xff << (8 - rest));
    return (a[full] & mask) == (net[full] & mask);
}

}  // namespace

LocationTable::LocationTable() {
    Location loopback{"CN", "广东", "深圳"};
    for (const char* cidr : {"127.0.0.0/8", "::1/128"}) {
        Network n = Parse(cidr);
        n.location = loopback;
        networks_.push_back(n);
    }
}

LocationTable::Network LocationTable::Parse(const std::string& cidr) {
    Network n;
    auto slash = cidr.find('/');
    std::string addr = cidr.substr(0, slash);
    if (!ToBytes(addr, n.bytes))
        throw std::invalid_argument("location network \"" + cidr + "\": bad address");
    // A mapped address written with colons counts as IPv6, so its prefix is taken over all 128
    // bits.
    bool v4 = addr.find(':') == std::string::npos;
    int maxBits = v4 ? 32 : 128;
    int bits = maxBits;
    if (slash != std::string::npos) {
        try {
            std::size_t used = 0;
            bits = std::stoi(cidr.substr(slash + 1), &used);
            // Trailing text such as "16x" is refused, because stoi alone would accept the leading
            // 16.
            if (used != cidr.size() - slash - 1) bits = -1;
        } catch (const std::exception&) {
            bits = -1;
        }
    }
    if (bits < 0 || bits > maxBits)
        throw std::invalid_argument("location network \"" + cidr + "\": bad prefix");
    n.prefix = v4 ? 96 + bits : bits;
    return n;
}

// Entries take effect one by one, so those ahead of a bad entry are already in the table when it
// throws.
void LocationTable::Load(const nlohmann::json& entries) {
    if (!entries.is_array()) throw std::invalid_argument("\"locations\" must be an array");
    for (const auto& e : entries) {
        if (!e.is_object() || !e.contains("network") || !e["network"].is_string())
            throw std::invalid_argument("location entry without a \"network\": " + e.dump());
        Network n = Parse(e["network"].get<std::string>());
        n.location.country = e.value("country", "");
        n.location.province = e.value("province", "");
        n.location.city = e.value("city", "");
        // An operator's entry for the same network replaces the built-in one.
        std::erase_if(networks_,
                      [&](const Network& o) { return o.prefix == n.prefix && o.bytes == n.bytes; });
        networks_.push_back(n);
    }
}

std::optional<Location> LocationTable::Lookup(const std::string& address) const {
    std::array<unsigned char, 16> a{};
    if (!ToBytes(address, a)) return std::nullopt;
    const Network* best = nullptr;
    // The strict comparison keeps the earlier entry when two matches have the same prefix length.
    for (const auto& n : networks_)
        if (Matches(a, n.bytes, n.prefix) && (!best || n.prefix > best->prefix)) best = &n;
    if (!best) return std::nullopt;
    return best->location;
}

}  // namespace vesko::server
