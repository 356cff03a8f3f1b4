#pragma once
// The attributed fields of a table row type, listed once in declaration order by the
// type's static CsvColumns, for ConfigReader::ParseByAttribute:
//
//   struct Weapon {
//       int id = 0; Kind kind{}; std::vector<int> costs;
//       std::vector<int> ParseCosts(const std::string& cell);
//       static void CsvColumns(VeskoFramework::CsvFields<Weapon>& f) {
//           f.Field(&Weapon::id, {"id"}).Field(&Weapon::kind, {"kind"})
//            .Field(&Weapon::costs, {"costs", "ParseCosts"}).Method("ParseCosts", &Weapon::ParseCosts);
//       }
//   };
//
// A cell converts strictly to its field's type: integers, floating-point numbers, bool
// ("True"/"False" in any letter case), text, and enumerations by number or by the name
// VESKO_ENUM gives the value (letter case counts). Text that does not convert throws.

#include <any>
#include <charconv>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"
#include "framework/config/CsvFieldAttribute.h"

namespace VeskoFramework {

namespace csv {
// The cell without the white space around it, which the number and bool readers ignore.
std::string_view Trim(std::string_view text);
bool ParseBool(std::string_view text, bool& out);
// A whole-text integer, with an optional sign.
bool ParseInteger(std::string_view text, long long& out);
bool ParseUnsigned(std::string_view text, unsigned long long& out);
// A whole-text decimal number with the full stop as the decimal point, whatever the locale.
bool ParseDouble(std::string_view text, double& out);
[[noreturn]] void Unconvertible(std::string_view cell, const char* type);

// The field types a cell converts to without a customProc.
template <class M>
concept Convertible = std::is_same_v<M, std::string> || std::is_arithmetic_v<M> || std::is_enum_v<M>;

template <Convertible M>
M Convert(const std::string& cell) {
    if constexpr (std::is_same_v<M, std::string>) {
        return cell;
    } else if constexpr (std::is_same_v<M, bool>) {
        bool b = false;
        if (!ParseBool(cell, b)) Unconvertible(cell, "bool");
        return b;
    } else if constexpr (std::is_enum_v<M>) {
        long long n = 0;
        if (ParseInteger(cell, n)) return static_cast<M>(n);
        if constexpr (engine::NamedEnum<M>) {
            if (auto v = engine::NamesOf<M>().Parse(cell)) return *v;
        }
        Unconvertible(cell, "an enumeration value");
    } else if constexpr (std::is_integral_v<M> && std::is_signed_v<M>) {
        long long n = 0;
        if (!ParseInteger(cell, n) || n < std::numeric_limits<M>::min() || n > std::numeric_limits<M>::max())
            Unconvertible(cell, "an integer of its field's size");
        return static_cast<M>(n);
    } else if constexpr (std::is_integral_v<M>) {
        unsigned long long n = 0;
        if (!ParseUnsigned(cell, n) || n > std::numeric_limits<M>::max())
            Unconvertible(cell, "an unsigned integer of its field's size");
        return static_cast<M>(n);
    } else {
        double d = 0;
        if (!ParseDouble(cell, d) ||
            (std::is_same_v<M, float> && std::abs(d) > std::numeric_limits<float>::max()))
            Unconvertible(cell, "a number");
        return static_cast<M>(d);
    }
}
}  // namespace csv

template <class T>
class CsvFields {
public:
    // Fills `member` from the column `attribute.title`.
    template <class M>
    CsvFields& Field(M T::*member, CsvFieldAttribute attribute) {
        Entry e{attribute, {}};
        if (attribute.customProc) {
            e.fill = [member, name = *attribute.customProc](T& row, const std::string& cell,
                                                            const CsvFields& self) {
                std::any value = self.Call(name, row, cell);
                if (M* v = std::any_cast<M>(&value)) {
                    row.*member = std::move(*v);
                    return;
                }
                throw std::invalid_argument("customProc " + name + " does not give its field's type");
            };
        } else if constexpr (csv::Convertible<M>) {
            e.fill = [member](T& row, const std::string& cell, const CsvFields&) {
                row.*member = csv::Convert<M>(cell);
            };
        } else {
            throw std::invalid_argument("the field of column \"" + attribute.title +
                                        "\" has a type no cell converts to: it needs a customProc");
        }
        fields_.push_back(std::move(e));
        return *this;
    }

    // A public method of the row type that a field's customProc may name.
    template <class R>
    CsvFields& Method(std::string name, R (T::*method)(const std::string&)) {
        methods_[std::move(name)] = [method](T& row, const std::string& cell) {
            return std::any((row.*method)(cell));
        };
        return *this;
    }

    struct Entry {
        CsvFieldAttribute attribute;
        std::function<void(T&, const std::string&, const CsvFields&)> fill;
    };
    const std::vector<Entry>& fields() const { return fields_; }

private:
    std::any Call(const std::string& name, T& row, const std::string& cell) const {
        auto it = methods_.find(name);
        if (it == methods_.end()) throw std::invalid_argument("the row type has no method " + name);
        return it->second(row, cell);
    }

    std::vector<Entry> fields_;
    std::map<std::string, std::function<std::any(T&, const std::string&)>> methods_;
};

}  // namespace VeskoFramework
