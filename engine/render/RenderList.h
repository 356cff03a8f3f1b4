#pragma once
// What one frame draws, built by the engine (RenderListBuilder) from the scene and the
// UI, and drawn as it is by a render driver: the cameras in drawing order, the mesh
// draws with their world matrices and colours, the sun, blob shadows, world text,
// particles and the UI batches. Nothing in it points at a scene object, so a driver
// never touches the scene.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/MathTypes.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MeshFilter.h"

namespace engine {

class GlyphAtlas;
class Texture2D;

struct RenderView {
    Matrix4 view, projection;
    Rect pixelRect;  // in screen pixels, origin bottom left
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background;
    int cullingMask = -1;
    Vector3 position;
};

struct MeshDraw {
    PrimitiveType mesh = PrimitiveType::Cube;
    Matrix4 world;
    Color color;
    bool unlit = false;
    bool cutsHole = false;
    bool receivesHoles = false;
    int layer = 0;
};

// A soft dark disc on the ground under an object that casts a shadow.
struct BlobShadow {
    Vector3 center;  // on the ground
    float radius = 0.5f;
    float alpha = 0.5f;
    int layer = 0;
};

struct SceneLight {
    Vector3 direction{0.3f, -0.8f, 0.5f};  // where the light travels
    Color color = Color::white();
    float intensity = 1;
    Color ambient = {0.45f, 0.48f, 0.55f, 1};
    float shadowStrength = 0.5f;
};

struct TexturedVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

// Text in the world: glyph quads (two triangles each) sampling the glyph atlas.
struct WorldTextDraw {
    std::vector<TexturedVertex> triangles;
    int layer = 0;
};

struct ParticleDraw {
    Vector3 position;
    float size = 1;
    Color color;
    int layer = 0;
};

// Consecutive UI triangles that share a texture and a clip rectangle.
struct UIBatch {
    // Atlas: the glyph atlas, whose solid patch also serves untextured images.
    enum class Source { Atlas, Texture };
    Source source = Source::Atlas;
    std::shared_ptr<const Texture2D> texture;  // Source::Texture
    std::vector<TexturedVertex> triangles;     // screen pixels, origin bottom left
    bool clipped = false;
    Rect clip;
};

struct RenderList {
    int screenWidth = 0, screenHeight = 0;
    std::uint64_t frame = 0;
    std::vector<RenderView> views;  // by camera depth
    std::vector<MeshDraw> meshes;
    std::vector<BlobShadow> shadows;
    SceneLight light;
    std::vector<WorldTextDraw> texts;
    std::vector<ParticleDraw> particles;
    std::vector<UIBatch> ui;
    GlyphAtlas* atlas = nullptr;

    void Clear();
};

}  // namespace engine
