#pragma once
// A back end that draws a RenderList: the OpenGL driver on the desktop. The engine
// builds the list; a driver only turns it into pixels and never reads the scene.

#include <memory>

namespace engine {

struct RenderList;
class Texture2D;

class RenderDriver {
public:
    virtual ~RenderDriver() = default;
    virtual const char* name() const = 0;
    // Draws one frame into the driver's frame buffer at `width` x `height` pixels.
    virtual void Draw(const RenderList& list, int width, int height) = 0;
    // The last drawn frame as RGBA, bottom row first.
    virtual std::shared_ptr<Texture2D> ReadPixels() = 0;
    // Shows the last drawn frame (copies it to the window).
    virtual void Present(int windowWidth, int windowHeight) = 0;
};

}  // namespace engine
