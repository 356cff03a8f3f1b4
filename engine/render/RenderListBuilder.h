#pragma once
// Builds the frame's RenderList from the current runtime: the cameras (after the camera
// brains have placed them), every enabled MeshRenderer with a MeshFilter, the first
// enabled Light, blob shadows under the shadow casters that stand over a hole-receiving
// ground, world text, live particles and the UI draw list as triangle batches in screen
// pixels. Runs without a display, so what a frame would draw is testable headless.

#include <vector>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderList.h"

namespace engine {

class Runtime;
class Text;
class Image;
struct UIDrawItem;

class RenderListBuilder {
public:
    // Size in pixels at which world text is rasterised into the atlas.
    static constexpr float kWorldTextPixels = 64;

    void Build(Runtime& runtime, RenderList& out);
    GlyphAtlas& atlas() { return atlas_; }

private:
    void AddCameras(Runtime& runtime, RenderList& out);
    void AddScene(Runtime& runtime, RenderList& out);
    void AddShadows(RenderList& out);
    void AddUI(RenderList& out);
    void AddImage(const Image& image, const UIDrawItem& item, RenderList& out);
    void AddText(const Text& text, const UIDrawItem& item, RenderList& out);
    UIBatch& Batch(RenderList& out, UIBatch::Source source, const std::shared_ptr<const Texture2D>& texture,
                   const UIDrawItem& item);

    struct Caster {
        Vector3 bottom;
        float radius;
        int layer;
    };
    struct Ground {
        Vector3 min, max;
    };
    std::vector<Caster> casters_;
    std::vector<Ground> grounds_;
    GlyphAtlas atlas_;
};

}  // namespace engine
