#pragma once
// The framework's reader of the configuration tables that ship as text resources: loads
// a table file (unscrambling it when it is stored XORed with a one-byte key) and turns its
// comma-separated rows into objects with one of three readers. Line 1 holds the column
// titles, lines 2 and 3 are skipped, data rows follow; cells hold no comma.
//
// - ParseToList: rows as title -> cell maps; tolerant (extra cells are logged and dropped).
// - ParseConfig<T>: rows as records (VESKO_RECORD) whose reflected fields of type int32,
//   string, float or bool take the cell of the column of the same name; tolerant (rows
//   of another cell count are skipped, unreadable cells read as 0 or false).
// - ParseByAttribute<T>: rows as objects filled through the fields T lists in its static
//   CsvColumns (CsvFields.h); strict: any bad title, column, row or cell throws.
//
// It also reads JSON text resources, leaving the parsing to the caller. Numbers are read
// with the full stop as the decimal point, whatever the device's locale. Main thread.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/JsonUtility.h"
#include "framework/config/CsvFields.h"

namespace VeskoFramework {

class ConfigReader {
public:
    // Created by the framework's start-up: logs "ConfigReader init".
    static ConfigReader& Instance();
    ConfigReader();

    // The cell types ParseValue knows.
    enum class CellType { Int32, String, Float, Bool, Other };
    using Value = std::variant<int32_t, std::string, float, bool>;

    // The text of the resource at `path`, unscrambled with `key` (-1: FrameworkConfig::ConfigKey).
    // A missing resource throws engine::ResourceError.
    std::string LoadConfig(const std::string& path, bool bom, int32_t key);
    // XORs every byte of `content` with the low 8 bits of `key` (-1: FrameworkConfig::ConfigKey),
    // in place, drops a leading byte-order mark unless `bom`, and decodes the rest as UTF-8.
    std::string DecryptConfig(std::span<uint8_t> content, bool bom, int32_t key);
    std::string DecryptConfig(std::string_view str, bool bom, int32_t key);
    // The UTF-8 text of the resource at `_path` without its leading U+FEFF characters; empty
    // (with a log line) when it is missing or empty. Never throws.
    std::string ReadJsonByResources(const std::string& _path);

    using Row = std::map<std::string, std::string>;
    std::vector<Row> ParseToList(std::string_view _content);
    template <class T>
    std::vector<T> ParseConfig(std::string_view configData);
    template <class T>
    std::vector<T> ParseByAttribute(std::string_view _content);

    // Column index -> title.
    std::map<int, std::string> ParseTitle1(const std::vector<std::string>& title);
    // Title -> cell of one row, or null for a row to skip (its first cell is empty). Extra
    // cells are logged; a title met twice throws std::invalid_argument.
    std::optional<Row> ParseContent1(const std::vector<std::string>& content,
                                     const std::map<int, std::string>& titleDic);
    // Title -> column index; an empty or repeated title throws std::invalid_argument.
    std::map<std::string, int> ParseTitle2(const std::vector<std::string>& title);
    // The cell as the type: 0, 0 or false when it does not parse; null for Other.
    std::optional<Value> ParseValue(CellType type, const std::string& value);

    // The lines of a table as the readers see them: at LF, CR LF or CR (no empty last line).
    static std::vector<std::string> ReadLines(std::string_view text);
    static std::vector<std::string> SplitCells(std::string_view line);

private:
    // ParseConfig's rows as JSON objects of the fields `defaults` (a default row) names.
    std::vector<nlohmann::ordered_json> ConfigRows(std::string_view configData,
                                                   const nlohmann::ordered_json& defaults);
    // ParseByAttribute's header and data rows, split into cells.
    struct Table {
        std::map<std::string, int> columns;
        // Line number (from 1) and cells of each data row.
        std::vector<std::pair<std::size_t, std::vector<std::string>>> rows;
    };
    Table ReadTable(std::string_view content);
    [[noreturn]] static void NoColumn(const std::string& title);
    [[noreturn]] static void ShortRow(std::size_t line, const std::string& title);
    [[noreturn]] static void BadCell(std::size_t line, const std::string& title, const std::exception& e);
};

template <class T>
std::vector<T> ConfigReader::ParseConfig(std::string_view configData) {
    std::vector<T> out;
    for (const nlohmann::ordered_json& row : ConfigRows(configData, engine::JsonUtility::ToJsonValue(T{}))) {
        T item{};
        engine::JsonUtility::FromJsonValueOverwrite(row, item);
        out.push_back(std::move(item));
    }
    return out;
}

template <class T>
std::vector<T> ConfigReader::ParseByAttribute(std::string_view _content) {
    CsvFields<T> fields;
    T::CsvColumns(fields);
    const Table table = ReadTable(_content);
    std::vector<T> out;
    for (const auto& [line, cells] : table.rows) {
        T item{};
        for (const auto& field : fields.fields()) {
            auto column = table.columns.find(field.attribute.title);
            if (column == table.columns.end()) NoColumn(field.attribute.title);
            const auto index = static_cast<std::size_t>(column->second);
            if (index >= cells.size()) ShortRow(line, field.attribute.title);
            try {
                field.fill(item, cells[index], fields);
            } catch (const std::exception& e) {
                BadCell(line, field.attribute.title, e);
            }
        }
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace VeskoFramework
