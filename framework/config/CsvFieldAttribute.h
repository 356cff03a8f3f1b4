#pragma once
// The mark on a row type's field that ConfigReader::ParseByAttribute fills: the column
// title whose cell fills it, and optionally the name of the row type's method that turns
// the cell text into the field's value (listed with CsvFields::Method).

#include <optional>
#include <string>

namespace VeskoFramework {

struct CsvFieldAttribute {
    CsvFieldAttribute(std::string _title, std::optional<std::string> _customProc = std::nullopt)
        : title(std::move(_title)), customProc(std::move(_customProc)) {}

    std::string title;
    std::optional<std::string> customProc;
};

}  // namespace VeskoFramework
