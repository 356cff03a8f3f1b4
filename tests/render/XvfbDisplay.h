#pragma once
// A private X server for the window tests: starts Xvfb on a free display number (it
// picks one itself and reports it through -displayfd), points DISPLAY at it and uses
// Mesa's software renderer, so the tests run the same on a machine without a display.

#include <sys/types.h>
#include <string>

namespace vesko::test {

class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Empty when the server started; otherwise why it did not.
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
};

}  // namespace vesko::test
