// The configuration tables: the three readers over the shared file layout (titles, two
// skipped lines, data rows), the unscrambling of stored tables and the JSON resources.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/GI.h"
#include "framework/config/ConfigReader.h"

using VeskoFramework::ConfigReader;
using VeskoFramework::CsvFields;

namespace {

// The numbers are part of the table format, since a cell may hold either the number or the name: 2
// gives Boss and Big gives Big.
enum class Kind { Small = 0, Big = 1, Boss = 2 };
VESKO_ENUM(Kind, Small, Big, Boss)

// A row read through its reflected fields.
struct LevelRow {
    VESKO_RECORD(LevelRow)
    int32_t id = -1;
    std::string name;
    // Starts at -1, like id, because an unreadable cell is stored as 0. The two cases, stored as 0
    // and not written at all, can then be told apart.
    float speed = -1;
    bool boss = false;
    std::vector<int32_t> waves;  // no cell type: never filled
    // The names given here are matched against the table's titles, including letter case, so they
    // are the column names of the format.
    static void Reflect(engine::TypeBuilder<LevelRow>& t) {
        t.Field("id", &LevelRow::id)
            .Field("name", &LevelRow::name)
            .Field("speed", &LevelRow::speed)
            .Field("boss", &LevelRow::boss)
            .Field("waves", &LevelRow::waves);
    }
};

// A row read through its attributed fields.
struct WeaponRow {
    int id = 0;
    Kind kind = Kind::Small;
    double damage = 0;
    std::vector<int> costs;
    std::string untouched = "default";
    // Cuts the cell at each bar; a search that finds none is clamped to the cell's end. For
    // "1|2|3" the pieces start at 0, 2 and 4, and i = 6 then passes the size of 5 and ends the
    // loop. An empty cell still gives one empty piece, on which stoi throws.
    std::vector<int> SplitCosts(const std::string& cell) {
        std::vector<int> out;
        for (std::size_t i = 0, j; i <= cell.size(); i = j + 1) {
            j = std::min(cell.find('|', i), cell.size());
            out.push_back(std::stoi(cell.substr(i, j - i)));
        }
        return out;
    }
    // The second string of a column names its converter and must equal the name passed to Method.
    // A member not listed here, such as untouched, keeps its initial value.
    static void CsvColumns(CsvFields<WeaponRow>& f) {
        f.Field(&WeaponRow::id, {"id"})
            .Field(&WeaponRow::kind, {"kind"})
            .Field(&WeaponRow::damage, {"damage"})
            .Field(&WeaponRow::costs, {"costs", "SplitCosts"})
            .Method("SplitCosts", &WeaponRow::SplitCosts);
    }
};

class Config : public ::testing::Test {
protected:
    Config() : capture(rt.log()) {}
    ConfigReader& reader() { return ConfigReader::Instance(); }
    // Returns the full list rather than a yes or no, so a test can also check that a warning came
    // exactly once or not at all.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const auto& e : capture.Entries())
            if (e.level == engine::LogLevel::Warning) out.push_back(e.message);
        return out;
    }
    // Declared before capture, whose constructor needs this runtime's log; members are built in
    // order of declaration and destroyed in reverse.
    engine::Runtime rt{vesko::test::QuietOptions()};
    engine::LogCapture capture;
};

// The second and third lines stand for types and captions. The readers skip them unread, so they
// may hold anything, as the "a" and "b" lines elsewhere show.
const char* kHeader = "id,name,speed\nint,string,float\n编号,名字,速度\n";

}  // namespace

TEST_F(Config, ATableOfOnlyItsThreeHeaderLinesHasNoRowsInAnyReader) {
    EXPECT_TRUE(reader().ParseToList(kHeader).empty());
    EXPECT_TRUE(reader().ParseConfig<LevelRow>(kHeader).empty());
    // The attributed columns must all be in the titles even here, because the titles are checked
    // although no data row follows.
    EXPECT_TRUE(reader().ParseByAttribute<WeaponRow>("id,kind,damage,costs\na\nb\n").empty());
}

TEST_F(Config, ParseToListKeepsCellsAsTheyAreAndToleratesRaggedRows) {
    // Mixes the three line endings on purpose: each of CR LF, CR and LF alone ends a line. Rows
    // with an empty first cell and blank lines are dropped, which leaves the rows 1, 2 and 3.
    const std::string table = std::string("id,name\r\nint,string\rx,y\n") +
                              "1, amy \r\n"
                              ",skipped\n"
                              "\n"
                              "2,bob,extra\r"
                              "3\n";
    const auto rows = reader().ParseToList(table);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (ConfigReader::Row{{"id", "1"}, {"name", " amy "}}));
    // The third cell of this row has no title, so it is dropped with a warning and the row is
    // kept.
    EXPECT_EQ(rows[1], (ConfigReader::Row{{"id", "2"}, {"name", "bob"}}));
    EXPECT_EQ(rows[2], (ConfigReader::Row{{"id", "3"}})) << "a short row lacks the missing columns";
    EXPECT_EQ(Warnings(), std::vector<std::string>{"The table format error"})
        << "once for the one extra cell";

    // With one title used twice, the cells 1 and 2 would both belong to "id"; the reader refuses
    // the table instead of picking one.
    EXPECT_THROW(reader().ParseToList("id,id\na\nb\n1,2\n"), std::invalid_argument);
}

TEST_F(Config, ParseConfigFillsTheReflectedFieldsByTrimmedTitle) {
    // There are seven titles, and a row counts only with exactly seven cells, so the trailing
    // commas matter: "x,cy,fast,maybe,,," has seven, while "2,bob" has two and is passed over. The
    // column "other" matches no field and is ignored.
    const std::string table = std::string(" id , name,speed,boss,Waves,waves,other\n") + "t\nt\n" +
                              "1,amy ,2.5 ,true,9,9,x\r\n"
                              "2,bob\n"  // another cell count: skipped
                              "x,cy,fast,maybe,,,\n"
                              "\n"
                              "-3,,1e2,FALSE,,,\n";
    const auto rows = reader().ParseConfig<LevelRow>(table);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].name, "amy") << "cells are trimmed";
    EXPECT_EQ(rows[0].speed, 2.5f);
    EXPECT_TRUE(rows[0].boss) << "true in lower case";
    EXPECT_TRUE(rows[0].waves.empty()) << "no cell type for a list; \"Waves\" is another name";
    // A bad cell does not reject the row here: "x", "fast" and "maybe" become 0, 0 and false.
    // ParseByAttribute throws for bad numbers instead.
    EXPECT_EQ(rows[1].id, 0) << "not a number";
    EXPECT_EQ(rows[1].speed, 0.f);
    EXPECT_FALSE(rows[1].boss);
    EXPECT_EQ(rows[2].id, -3);
    EXPECT_EQ(rows[2].name, "");
    EXPECT_EQ(rows[2].speed, 100.f);
    EXPECT_TRUE(Warnings().empty()) << "a skipped row logs nothing";

    using T = ConfigReader::CellType;
    using V = ConfigReader::Value;
    EXPECT_EQ(reader().ParseValue(T::Int32, "12"), V(12));
    // Text that is not wholly an integer gives 0 instead of being cut to 12.
    EXPECT_EQ(reader().ParseValue(T::Int32, "12.5"), V(0));
    // Above the int32 maximum of 2147483647, which gives 0 rather than a clamped or wrapped
    // number.
    EXPECT_EQ(reader().ParseValue(T::Int32, "99999999999"), V(0));
    EXPECT_EQ(reader().ParseValue(T::Float, "0.25"), V(0.25f));
    EXPECT_EQ(reader().ParseValue(T::Float, "0,25"), V(0.f)) << "the full stop is the decimal point";
    EXPECT_EQ(reader().ParseValue(T::Bool, "tRuE"), V(true));
    // Only the word true, in any letter case, is true; a 1 is not.
    EXPECT_EQ(reader().ParseValue(T::Bool, "1"), V(false));
    // Strings pass through unchanged, so the trimming seen in the rows above is done by
    // ParseConfig before the conversion.
    EXPECT_EQ(reader().ParseValue(T::String, " a "), V(std::string(" a ")));
    // No value, as opposed to a zero value: this is how a field such as waves stays as it was.
    EXPECT_EQ(reader().ParseValue(T::Other, "1"), std::nullopt);
}

TEST_F(Config, ParseByAttributeConvertsStrictlyAndNamesWhatIsWrong) {
    const std::string header = "kind,id,damage,costs\nk,i,d,c\n-,-,-,-\n";
    const auto rows = reader().ParseByAttribute<WeaponRow>(header + "2,7,1.5,1|2|3\nBig,8,-2,4\n\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, Kind::Boss) << "a number gives the value of that number";
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(rows[0].damage, 1.5);
    EXPECT_EQ(rows[0].costs, (std::vector<int>{1, 2, 3})) << "through its customProc";
    EXPECT_EQ(rows[0].untouched, "default");
    EXPECT_EQ(rows[1].kind, Kind::Big) << "a name gives the value of that name";

    // Each table has a single defect, and message is the part of the error text that must point to
    // it. The last two have no data rows, so their errors come from the titles alone.
    struct Bad {
        const char* what;
        std::string table;
        const char* message;
    } bad[] = {
        {"a name in another letter case", header + "big,8,1,1\n", "line 4, column \"kind\""},
        {"an integer that is not one", header + "1,8x,1,1\n", "column \"id\""},
        {"a number that is not one", header + "1,8,1.5.1,1\n", "column \"damage\""},
        {"a short row", header + "1,8\n", "line 4 has no cell for \"damage\""},
        {"a missing column", "kind,id,costs\n-\n-\n1,2,3\n", "no column \"damage\""},
        {"an empty title between two others", "kind,,id,damage,costs\n-\n-\n", "column 2 has no title"},
        {"a repeated title", "kind,id,id,damage,costs\n-\n-\n", "\"id\" names two columns"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            reader().ParseByAttribute<WeaponRow>(b.table);
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL
            // would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(Config, ScrambledTablesReadBackWithOrWithoutTheirByteOrderMark) {
    // Starts with the three-byte UTF-8 byte-order mark, so plain.substr(3) is the same table
    // without it.
    const std::string plain = "\xEF\xBB\xBF" + std::string(kHeader) + "1,amy,2.5\n";
    // XOR undoes itself, so one operation both scrambles and restores. Masking leaves the low
    // byte: 0x137 & 0xFF is 0x37, the same key as 0x37.
    auto scramble = [&](int key) {
        std::string s = plain;
        for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) ^ (key & 0xFF));
        return s;
    };
    // With false as the second argument the byte-order mark is removed after unscrambling; with
    // true, as in the next check, it stays.
    EXPECT_EQ(reader().DecryptConfig(scramble(0x37), false, 0x37), plain.substr(3));
    EXPECT_EQ(reader().DecryptConfig(scramble(0x137), true, 0x37), plain)
        << "only the key's low 8 bits count";
    VeskoFramework::FrameworkConfig::ConfigKey = 0x21;
    EXPECT_EQ(reader().DecryptConfig(scramble(0x21), false, -1), plain.substr(3))
        << "-1: the framework's key";
    std::vector<uint8_t> bytes(plain.begin(), plain.end());
    // These bytes start out plain, so applying the key scrambles them. The first becomes 0xEF ^
    // 0x21 = 0xCE, which shows that the span overload writes to the caller's buffer.
    reader().DecryptConfig(std::span<uint8_t>(bytes), true, 0x21);
    EXPECT_EQ(bytes[0], 0xEF ^ 0x21) << "the caller's bytes are unscrambled in place";

    // Tables and JSON as packaged resources.
    const auto resources = vesko::test::TempDir("config-resources");
    vesko::test::WriteFile(resources / "Tables" / "Levels.csv", scramble(0x5A));
    vesko::test::WriteFile(resources / "Tables" / "Plain.csv", plain);
    vesko::test::WriteFile(resources / "Data" / "Shop.json", "\xEF\xBB\xBF\xEF\xBB\xBF{\"a\":1}");
    engine::RuntimeOptions o = vesko::test::QuietOptions();
    o.resourcesDir = resources;
    // A second runtime, because the resource directory is an option given at construction. Its log
    // has its own capture, which is where the messages at the end are looked for.
    engine::Runtime packaged(o);
    engine::LogCapture log(packaged.log());
    ConfigReader& r = VeskoFramework::GI::Config();
    EXPECT_EQ(r.ParseConfig<LevelRow>(r.LoadConfig("Tables/Levels", false, 0x5A)).at(0).name, "amy");
    EXPECT_EQ(r.LoadConfig("Tables/Plain", false, 0), plain.substr(3)) << "key 0 reads a plain file";
    // A missing table throws, while a missing JSON file is reported in the log and the call
    // returns normally.
    EXPECT_THROW(r.LoadConfig("Tables/Missing", false, 0), engine::ResourceError);
    EXPECT_EQ(r.ReadJsonByResources("Data/Shop"), "{\"a\":1}") << "both byte-order marks go";
    EXPECT_EQ(r.ReadJsonByResources("Data/Missing"), "");
    EXPECT_TRUE(log.Contains("not found json file"));
    EXPECT_TRUE(log.Contains("file not exit or empty"));
    EXPECT_TRUE(log.Contains("VKFM.ConfigReader init"));
}
