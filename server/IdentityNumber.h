#pragma once
// Resident identity numbers: the 18-character form with its ISO 7064 MOD 11-2 check
// character, and the 15-digit form issued before 1999.

#include <optional>
#include <string>
#include <string_view>

namespace vesko::server {

class IdentityNumber {
public:
    enum class Problem { None, Length, Characters, CheckDigit, BirthDate };

    struct Result {
        Problem problem = Problem::None;
        int birthYear = 0, birthMonth = 0, birthDay = 0;
        // The number in its canonical form (upper-case X); empty when invalid.
        std::string canonical;
        bool ok() const { return problem == Problem::None; }
    };

    // `todayYmd` (yyyymmdd) bounds the birth date; a date after it is invalid.
    static Result Check(std::string_view number, int todayYmd);
    // The check character of the first 17 digits.
    static char CheckCharacter(std::string_view first17);
    // Whole years of age on `todayYmd`.
    static int AgeOn(const Result& r, int todayYmd);
    // A real-name text: 1 to 30 characters of letters (CJK or Latin), with the separators
    // a transcribed name uses (middle dot, space, hyphen, full stop) between them.
    static bool PlausibleName(std::string_view utf8);
};

}  // namespace vesko::server
