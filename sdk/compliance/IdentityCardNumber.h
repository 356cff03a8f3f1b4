#pragma once
// The form of a resident identity-card number as the real-name dialog checks it before
// anything is sent: 15 characters (the numbers issued before 1999, which carry no check
// character) or 18, whose last character is the ISO 7064 MOD 11-2 check character of the
// first 17 digits ('X' standing for 10, in either case). A number that fails here would
// only be refused by the server, so it never leaves the device.

#include <string_view>

namespace VeskoSDK {

class IdentityCardNumber {
public:
    IdentityCardNumber() = delete;

    // Whether the number has an accepted length and, when it is 18 characters long,
    // 17 digits followed by their check character.
    static bool IsWellFormed(std::string_view number);
    // The check character ('0'-'9' or 'X') of 17 digits; 0 when `first17` is not 17 digits.
    static char CheckCharacter(std::string_view first17);
};

}  // namespace VeskoSDK
