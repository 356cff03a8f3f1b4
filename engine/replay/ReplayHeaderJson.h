#pragma once
// The replay header as JSON text (one line) and back; the reader's checks name the field
// that is missing or out of range.

#include <string>

#include "engine/replay/ReplayData.h"

namespace engine {

class ReplayHeaderJson {
public:
    static std::string Write(const ReplayHeader& header);
    // Throws ReplayError (prefixed with `label`) for anything but a well-formed header.
    static ReplayHeader Read(const std::string& text, const std::string& label);
};

}  // namespace engine
