/*
 * Turns table bytes into text and text into rows. LoadConfig passes a resource's bytes to
 * DecryptConfig, and the resulting string goes to one of three readers, which share SplitCells but
 * differ in how they treat blank lines, titles and bad cells. ParseToList works through
 * ParseTitle1 and ParseContent1, while ConfigRows and ReadTable do the untyped part of the
 * ParseConfig and ParseByAttribute templates. The csv functions at the top convert single cells
 * and report failure by their result, except Unconvertible, which throws.
 */
#include "framework/config/ConfigReader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityEcryption.h"

namespace VeskoFramework {

namespace csv {

std::string_view Trim(std::string_view text) {
    // isspace is undefined for negative values other than EOF, and the bytes of UTF-8 text can be
    // negative as plain char, hence the cast.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

bool ParseBool(std::string_view text, bool& out) {
    text = Trim(text);
    // Only the cell is lowered, so the word passed in must be lower case already; "TRUE" and
    // "True" both match "true".
    auto is = [text](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (is("true")) {
        out = true;
        return true;
    }
    if (is("false")) {
        out = false;
        return true;
    }
    return false;
}

namespace {
// from_chars takes no plus sign; a table may write one.
std::string_view WithoutPlus(std::string_view text) {
    text = Trim(text);
    // "+5" becomes "5". A lone "+" and "+-5" are left as they are, so the conversion rejects them;
    // dropping the plus from "+-5" would let it pass as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

template <class N>
bool Whole(std::string_view text, N& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must use up the entire text: "12a" stops after "12" and fails. In that case out
    // has already been set to 12, so callers must test the result before using it.
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

bool ParseInteger(std::string_view text, long long& out) {
    return Whole(WithoutPlus(text), out);
}

bool ParseUnsigned(std::string_view text, unsigned long long& out) {
    // A minus sign is not accepted for an unsigned type, so "-1" fails instead of wrapping round.
    return Whole(WithoutPlus(text), out);
}

bool ParseDouble(std::string_view text, double& out) {
    // from_chars also reads "inf" and "nan"; the finite test turns them away.
    return Whole(WithoutPlus(text), out) && std::isfinite(out);
}

void Unconvertible(std::string_view cell, const char* type) {
    // When this is thrown while ParseByAttribute fills a field, BadCell wraps the message with the
    // line and column.
    throw std::invalid_argument("the cell \"" + std::string(cell) + "\" is not " + type);
}

}  // namespace csv

ConfigReader& ConfigReader::Instance() {
    return engine::Runtime::Current().Singleton<ConfigReader>();
}

ConfigReader::ConfigReader() {
    Utility::Debug::LogFM("ConfigReader init");
}

std::string ConfigReader::LoadConfig(const std::string& path, bool bom, int32_t key) {
    auto text = engine::Resources::Load<engine::TextAsset>(path);
    if (!text) throw engine::ResourceError("ConfigReader.LoadConfig: no table resource " + path);
    // The XOR works in place, so it runs on a copy and the asset keeps its bytes as loaded.
    std::vector<uint8_t> bytes(text->bytes.begin(), text->bytes.end());
    return DecryptConfig(std::span<uint8_t>(bytes), bom, key);
}

std::string ConfigReader::DecryptConfig(std::span<uint8_t> content, bool bom, int32_t key) {
    // -1 is reserved for the configured key. Any other key counts only by its low byte, so 0x141
    // and 0x41 give the same mask. XOR is its own inverse: a second pass with the same key over
    // the same buffer brings the scrambled bytes back.
    const int32_t k = key == -1 ? FrameworkConfig::ConfigKey() : key;
    const auto mask = static_cast<uint8_t>(k & 0xFF);
    for (uint8_t& b : content) b ^= mask;
    std::span<const uint8_t> rest = content;
    // The byte-order mark is scrambled along with the rest, so it can only be recognised after the
    // XOR.
    if (!bom && rest.size() >= 3 && rest[0] == 0xEF && rest[1] == 0xBB && rest[2] == 0xBF)
        rest = rest.subspan(3);
    return Utility::Ecryption::DecodeUtf8(rest);
}

std::string ConfigReader::DecryptConfig(std::string_view str, bool bom, int32_t key) {
    // The view is read-only, so the in-place overload gets its own buffer.
    std::vector<uint8_t> bytes(str.begin(), str.end());
    return DecryptConfig(std::span<uint8_t>(bytes), bom, key);
}

std::string ConfigReader::ReadJsonByResources(const std::string& _path) {
    std::string text;
    try {
        auto asset = engine::Resources::Load<engine::TextAsset>(_path);
        if (!asset)
            engine::Debug::LogError("not found json file");
        else
            text = Utility::Ecryption::DecodeUtf8(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(asset->bytes.data()), asset->bytes.size()));
    } catch (const std::exception&) {
        // A load or decode that throws ends up like a missing resource: text is still empty, so
        // the warning below is logged as well.
        engine::Debug::LogError("not found json file");
    }
    if (text.empty()) engine::Debug::LogWarning("file not exit or empty");
    // Stripped in a loop, so a file that gathered several marks in a row loses them all and the
    // JSON starts at its first real character.
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::string_view rest = text;
    while (rest.substr(0, kBom.size()) == kBom) rest.remove_prefix(kBom.size());
    return std::string(rest);
}

std::vector<std::string> ConfigReader::ReadLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one break. Blank lines inside the text are kept, so "a\r\n\r\nb" gives
        // "a", "" and "b", and index i is line i + 1 of the file, which ReadTable relies on.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> ConfigReader::SplitCells(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos; start = comma + 1)
        cells.emplace_back(line.substr(start, comma - start));
    // The text after the last comma is a cell even when empty: "a,,b," gives "a", "", "b", "", and
    // an empty line gives one empty cell.
    cells.emplace_back(line.substr(start));
    return cells;
}

std::map<int, std::string> ConfigReader::ParseTitle1(const std::vector<std::string>& title) {
    std::map<int, std::string> titles;
    // Repeated titles are accepted here; they show up in ParseContent1, once a data row has cells
    // in both columns.
    for (std::size_t i = 0; i < title.size(); ++i) titles[static_cast<int>(i)] = title[i];
    return titles;
}

std::optional<ConfigReader::Row> ConfigReader::ParseContent1(const std::vector<std::string>& content,
                                                             const std::map<int, std::string>& titleDic) {
    if (content.empty() || content.front().empty()) return std::nullopt;
    Row row;
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Cells beyond the last title are logged one by one and dropped. A row with too few cells
        // is no error: its missing titles are simply absent from the map.
        auto title = titleDic.find(static_cast<int>(i));
        if (title == titleDic.end()) {
            engine::Debug::LogWarning("The table format error");
            continue;
        }
        if (!row.emplace(title->second, content[i]).second)
            throw std::invalid_argument("ConfigReader.ParseToList: the title \"" + title->second +
                                        "\" names two columns");
    }
    return row;
}

std::vector<ConfigReader::Row> ConfigReader::ParseToList(std::string_view _content) {
    const std::vector<std::string> lines = ReadLines(_content);
    std::vector<Row> rows;
    if (lines.empty()) return rows;
    const std::map<int, std::string> titles = ParseTitle1(SplitCells(lines[0]));
    for (std::size_t i = 3; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        if (std::optional<Row> row = ParseContent1(SplitCells(lines[i]), titles))
            rows.push_back(std::move(*row));
    }
    return rows;
}

std::map<std::string, int> ConfigReader::ParseTitle2(const std::vector<std::string>& title) {
    std::map<std::string, int> columns;
    for (std::size_t i = 0; i < title.size(); ++i) {
        // Titles are compared untrimmed, and a header ending in a comma, such as "id,name,", fails
        // here because its third title is empty.
        if (title[i].empty())
            throw std::invalid_argument("ConfigReader.ParseTitle2: column " + std::to_string(i + 1) +
                                        " has no title");
        if (!columns.emplace(title[i], static_cast<int>(i)).second)
            throw std::invalid_argument("ConfigReader.ParseTitle2: the title \"" + title[i] +
                                        "\" names two columns");
    }
    return columns;
}

std::optional<ConfigReader::Value> ConfigReader::ParseValue(CellType type, const std::string& value) {
    switch (type) {
        case CellType::Int32: {
            long long n = 0;
            // The cell is read as a 64-bit number first, so a value such as 3000000000 is seen to
            // be out of range and reads as 0 rather than being cut down.
            if (!csv::ParseInteger(value, n) || n < INT32_MIN || n > INT32_MAX) return Value(int32_t{0});
            return Value(static_cast<int32_t>(n));
        }
        case CellType::String:
            return Value(value);
        case CellType::Float: {
            double d = 0;
            // The limit is the largest finite float; a larger double could not be converted to
            // float with a defined result.
            if (!csv::ParseDouble(value, d) || std::fabs(d) > 3.4028234663852886e38) return Value(0.f);
            return Value(static_cast<float>(d));
        }
        case CellType::Bool: {
            bool b = false;
            // ParseBool leaves b untouched when the cell is neither word, so "1" or "yes" reads as
            // false.
            csv::ParseBool(value, b);
            return Value(b);
        }
        case CellType::Other:
            break;
    }
    return std::nullopt;
}

std::vector<nlohmann::ordered_json> ConfigReader::ConfigRows(std::string_view configData,
                                                             const nlohmann::ordered_json& defaults) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Split at the line separator (LF); a CR before it goes with the trimming of the cell.
    for (std::size_t lf; start <= configData.size(); start = lf + 1) {
        lf = configData.find('\n', start);
        // A last line without LF ends at the end of the text; start then moves past the size and
        // the loop stops.
        if (lf == std::string_view::npos) lf = configData.size();
        // Empty lines are dropped before the header lines are counted, so they do not shift the
        // first data row. A line holding just a CR is not empty and does count.
        if (lf > start) lines.emplace_back(configData.substr(start, lf - start));
    }
    std::vector<nlohmann::ordered_json> rows;
    if (lines.size() <= 3) return rows;
    const std::vector<std::string> titles = SplitCells(lines[0]);
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string> cells = SplitCells(lines[i]);
        // A comma inside a cell would shift every later column, so a row whose count differs from
        // the titles is dropped whole, without a log line.
        if (cells.size() != titles.size()) continue;
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (std::size_t c = 0; c < titles.size(); ++c) {
            // With CR LF files the last title still ends in a CR, and untrimmed it would match no
            // field.
            const std::string title(csv::Trim(titles[c]));
            auto field = defaults.find(title);
            if (field == defaults.end()) continue;
            CellType type = CellType::Other;
            // The default row's JSON value decides how the cell is read: a field that defaults to
            // 0.0 is a float even if the cell says "3". Arrays, objects and null stay Other, and
            // ParseValue's empty answer keeps them out of the row.
            if (field->is_number_integer())
                type = CellType::Int32;
            else if (field->is_number_float())
                type = CellType::Float;
            else if (field->is_string())
                type = CellType::String;
            else if (field->is_boolean())
                type = CellType::Bool;
            std::optional<Value> value = ParseValue(type, std::string(csv::Trim(cells[c])));
            if (!value) continue;
            // Stores the value under its own type. If two columns carry the same title, the later
            // one wins.
            std::visit([&](const auto& v) { row[title] = v; }, *value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

ConfigReader::Table ConfigReader::ReadTable(std::string_view content) {
    const std::vector<std::string> lines = ReadLines(content);
    Table table;
    // Empty content gives a table without columns or rows. Splitting an empty line instead would
    // produce one empty title, which ParseTitle2 refuses.
    table.columns = ParseTitle2(lines.empty() ? std::vector<std::string>{} : SplitCells(lines[0]));
    for (std::size_t i = 3; i < lines.size(); ++i)
        if (!lines[i].empty()) table.rows.emplace_back(i + 1, SplitCells(lines[i]));
    return table;
}

void ConfigReader::NoColumn(const std::string& title) {
    // Raised while a row is being filled, so a table without data rows passes even if a listed
    // column is missing.
    throw std::invalid_argument("ConfigReader.ParseByAttribute: the table has no column \"" + title + "\"");
}

void ConfigReader::ShortRow(std::size_t line, const std::string& title) {
    // Applies only when a listed field's column lies past the end of the row; missing cells in
    // unlisted columns go unnoticed.
    throw std::invalid_argument("ConfigReader.ParseByAttribute: line " + std::to_string(line) +
                                " has no cell for \"" + title + "\"");
}

void ConfigReader::BadCell(std::size_t line, const std::string& title, const std::exception& e) {
    // The new exception replaces the caught one, whatever its type, and carries its text along, so
    // callers see std::invalid_argument for any cell that fails to convert.
    throw std::invalid_argument("ConfigReader.ParseByAttribute: line " + std::to_string(line) +
                                ", column \"" + title + "\": " + e.what());
}

}  // namespace VeskoFramework
