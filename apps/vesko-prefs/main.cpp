// vesko-prefs: reads and edits the preferences store of a data directory, for
// developers and scripts. Opens the store file directly; no runtime is started.

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/PrefsStore.h"

namespace {

// Runs a single command against a preferences file and reports the outcome as text and an exit
// status. Run first separates options from operands, then checks the command and converts its
// value, and only then opens the store. Values to be stored come in through ParseValue, and stored
// values go out through Format, which escapes strings. Failures travel as exceptions to main,
// which turns UsageError into 2 and PrefsError into 1.
constexpr int kExitMissing = 1;  // also a store that is absent, cannot be opened or failed
constexpr int kExitUsage = 2;

constexpr const char* kCommands =
    "commands:\n"
    "  dump                              every entry as key<TAB>type<TAB>value, sorted by key\n"
    "  get KEY                           the value of KEY; exit 1 when KEY is absent\n"
    "  set KEY int|float|string VALUE    store VALUE under KEY with that type\n"
    "  delete KEY                        remove KEY (nothing happens when it is absent)\n"
    "\n"
    "Ints are decimal 32-bit; floats are 32-bit, printed as the shortest text that reads\n"
    "back as the same float. Keys and strings are printed with backslash, tab, newline,\n"
    "carriage return and other control characters escaped (\\\\, \\t, \\n, \\r, \\xHH), so\n"
    "every entry is one line. A malformed entry is reported on stderr and dump goes on.\n"
    "exit status: 0 done, 1 key or store absent or the store failed, 2 bad usage or value\n";

void PrintUsage() {
    std::cout << "usage: vesko-prefs --data-dir DIR COMMAND\n\n"
              << "Reads and edits the preferences store DIR/" << engine::PrefsStore::kFileName
              << "; only set creates it.\n\n"
              << kCommands;
}

// Not derived from std::exception, so it needs the handler of its own in main. Throwing it, rather
// than exiting on the spot, lets the locals of Run be destroyed on the way out.
struct UsageError {
    std::string message;
};

// One line of output whatever the bytes: a value cannot forge another line or field.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the c < 0x20 test
        // below. As unsigned they fall through unchanged, so UTF-8 text stays readable.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            // The backslash has to be escaped as well, or a stored backslash followed by "t" would
            // print the same as a real tab.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    static const char* hex = "0123456789abcdef";
                    // Always two digits, high half first: byte 0x1b gives hex[1] and hex[11],
                    // printed as \x1b.
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string Format(const engine::PrefsValue& value) {
    if (auto* s = std::get_if<std::string>(&value)) return Escape(*s);
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.1f prints as 0.1. It writes no terminating zero, so the string is cut at r.ptr.
    std::to_chars_result r =
        std::holds_alternative<float>(value)
            ? std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value))
            : std::to_chars(buffer, buffer + sizeof buffer, std::get<std::int32_t>(value));
    return std::string(buffer, r.ptr);
}

// The whole text as a number of type T, or a usage error naming what is wrong.
template <class T>
T ParseNumber(std::string_view text, const char* typeName) {
    T value{};
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and skips neither leading spaces nor a plus sign, so " 5" and
    // "+5" are refused.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Tested first so that a well-formed number that is too large gets its own message: 2147483648
    // as an int ends here, one past the largest 32-bit value.
    if (ec == std::errc::result_out_of_range) {
        throw UsageError{"value \"" + std::string(text) + "\" is out of range for " + typeName};
    }
    // Text left after the number also counts as an error: "12x" parses as 12 but leaves ptr at the
    // "x".
    if (ec != std::errc() || ptr != end || text.empty()) {
        throw UsageError{"value \"" + std::string(text) + "\" is not a valid " + typeName};
    }
    return value;
}

// Type names are matched exactly, so "Int" is unknown. The type given here decides which
// alternative the PrefsValue holds, and with it how Format prints the value later.
engine::PrefsValue ParseValue(std::string_view type, std::string_view text) {
    if (type == "int") return ParseNumber<std::int32_t>(text, "int");
    if (type == "float") return ParseNumber<float>(text, "float");
    if (type == "string") return std::string(text);
    throw UsageError{"unknown type \"" + std::string(type) + "\" (int, float or string)"};
}

// The count includes the command itself, so "set KEY TYPE VALUE" is 4.
void ExpectArgs(const std::vector<std::string>& args, size_t count, const char* shape) {
    if (args.size() != count) throw UsageError{std::string("usage: vesko-prefs --data-dir DIR ") + shape};
}

int Run(int argc, char** argv) {
    std::optional<std::string> dataDir;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // The first word that is not an option becomes the command and ends option parsing.
        // --data-dir must therefore come before it; in "set k string --help" the last word is the
        // value to store.
        if (!args.empty()) {
            args.emplace_back(a);  // after the command everything is an operand, "--x" values too
        } else if (a == "--help" || a == "-h") {
            PrintUsage();
            return 0;
        } else if (a == "--data-dir") {
            if (i + 1 == argc) throw UsageError{"--data-dir needs a directory"};
            dataDir = argv[++i];
        } else if (a.starts_with("--data-dir=")) {
            dataDir = std::string(a.substr(std::string_view("--data-dir=").size()));
        } else if (a.starts_with("-")) {
            throw UsageError{"unknown option " + std::string(a)};
        } else {
            args.emplace_back(a);
        }
    }
    // There is no default folder. An empty name is refused too, as a script would pass with an
    // unset variable.
    if (!dataDir || dataDir->empty()) throw UsageError{"--data-dir DIR is required"};
    if (args.empty()) throw UsageError{"a command is required (dump, get, set or delete)"};

    // Everything is checked before the store is opened, so bad usage creates nothing.
    const std::string& command = args[0];
    // Filled for set alone, so it also serves below as the sign that a missing store may be
    // created.
    std::optional<engine::PrefsValue> toSet;
    if (command == "dump") {
        ExpectArgs(args, 1, "dump");
    } else if (command == "get") {
        ExpectArgs(args, 2, "get KEY");
    } else if (command == "set") {
        ExpectArgs(args, 4, "set KEY int|float|string VALUE");
        toSet = ParseValue(args[2], args[3]);
    } else if (command == "delete") {
        ExpectArgs(args, 2, "delete KEY");
    } else {
        throw UsageError{"unknown command \"" + command + "\""};
    }

    const std::filesystem::path file = engine::PrefsStore::PathIn(*dataDir);
    // Reading a mistyped directory must not leave a new store behind.
    std::error_code ec;  // a file that cannot even be looked at is the store's to report
    // Applies to dump, get and delete. When exists() itself fails, ec is set and the test is
    // false, so control goes on to the store.
    if (!toSet && !std::filesystem::exists(file, ec) && !ec) {
        std::cerr << "vesko-prefs: no store at " << file.string() << '\n';
        return kExitMissing;
    }
    // Reading never writes, so a store in a folder that cannot be written reads too.
    engine::PrefsStore store(file, toSet || command == "delete" ? engine::PrefsStore::Mode::ReadWrite
                                                                : engine::PrefsStore::Mode::ReadOnly);
    if (command == "dump") {
        // Collects the entries Dump could not deliver. The good ones are printed first, and a
        // single malformed entry is enough to make the exit status 1.
        std::vector<std::string> malformed;
        for (const auto& e : store.Dump(&malformed)) {
            std::cout << Escape(e.key) << '\t' << engine::PrefsTypeName(e.type()) << '\t' << Format(e.value)
                      << '\n';
        }
        for (const auto& m : malformed) std::cerr << "vesko-prefs: " << Escape(m) << '\n';
        if (!malformed.empty()) return kExitMissing;
    } else if (command == "get") {
        const auto value = store.Find(args[1]);
        if (!value) {
            std::cerr << "vesko-prefs: no key \"" << args[1] << "\" in " << store.path().string() << '\n';
            return kExitMissing;
        }
        // Strings are printed in escaped form here too, so a caller that wants the raw bytes has
        // to undo the escapes.
        std::cout << Format(*value) << '\n';
    } else if (command == "set") {
        store.Set(args[1], *toSet);
    } else {
        // Only delete can get here, since unknown commands were refused before the store was
        // opened.
        store.DeleteKey(args[1]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "vesko-prefs: " << e.message << "\n(vesko-prefs --help for usage)\n";
        return kExitUsage;
    } catch (const engine::PrefsError& e) {
        std::cerr << "vesko-prefs: " << e.what() << '\n';
        return kExitMissing;
    }
}
