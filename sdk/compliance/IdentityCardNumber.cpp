#include "sdk/compliance/IdentityCardNumber.h"

namespace VeskoSDK {

char IdentityCardNumber::CheckCharacter(std::string_view first17) {
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kTable[] = "10X98765432";
    if (first17.size() != 17) return 0;
    int sum = 0;
    for (size_t i = 0; i < 17; ++i) {
        const char c = first17[i];
        if (c < '0' || c > '9') return 0;
        sum += (c - '0') * kWeights[i];
    }
    return kTable[sum % 11];
}

bool IdentityCardNumber::IsWellFormed(std::string_view number) {
    if (number.size() == 15) return true;
    if (number.size() != 18) return false;
    const char check = CheckCharacter(number.substr(0, 17));
    const char last = number[17] == 'x' ? 'X' : number[17];
    return check != 0 && check == last;
}

}  // namespace VeskoSDK
