#pragma once
// Country, province and city by the network address of a request, from the operator's
// table of networks (most specific network wins).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesko::server {

struct Location {
    std::string country, province, city;
};

class LocationTable {
public:
    // The built-in table: the loopback networks of both families.
    LocationTable();
    // `entries`: [{"network": "10.1.0.0/16", "country": .., "province": .., "city": ..}, ...];
    // throws std::invalid_argument naming the bad entry.
    void Load(const nlohmann::json& entries);
    std::optional<Location> Lookup(const std::string& address) const;

private:
    struct Network {
        std::array<unsigned char, 16> bytes{};
        int prefix = 0;  // in bits, over the 16-byte (v4-mapped) form
        Location location;
    };
    static Network Parse(const std::string& cidr);
    std::vector<Network> networks_;
};

}  // namespace vesko::server
