#pragma once
// A form of text fields for the HTTP client's form posts, sent URL-encoded
// ("application/x-www-form-urlencoded") in the order the fields were added.

#include <string>
#include <utility>
#include <vector>

namespace VeskoFramework {

class HttpForm {
public:
    void AddField(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

    // name=value pairs joined by "&", each part percent-encoded (space as "+").
    std::string Encode() const;
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace VeskoFramework
