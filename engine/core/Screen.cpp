/*
 * Reads and writes the screen state held by the current Runtime; a resolution with a zero or
 * negative side throws before either dimension changes, so both old values stay.
 */
#include "engine/core/Screen.h"

#include <stdexcept>

#include "engine/core/Runtime.h"

namespace engine {

namespace Screen {
int width() {
    return Runtime::Current().screen().width;
}
int height() {
    return Runtime::Current().screen().height;
}
float dpi() {
    return Runtime::Current().screen().dpi;
}
void SetResolution(int w, int h) {
    if (w <= 0 || h <= 0)
        throw std::invalid_argument("Screen.SetResolution: width and height must be positive");
    Runtime::Current().screen().width = w;
    Runtime::Current().screen().height = h;
}
}  // namespace Screen

}  // namespace engine
