#pragma once
// The OpenGL 3.3 core driver: draws a RenderList into a multisampled off-screen frame
// buffer (so anti-aliasing and screenshots do not depend on what the window offers),
// resolves it, and copies it to the window on Present. Needs a current GL context.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderDriver.h"
#include "engine/render/RenderList.h"

namespace engine {

class GLRenderDriver : public RenderDriver {
public:
    // `samples`: the multisampling wanted (clamped to what the GL offers; 0 or 1 for none;
    // negative: 4 on a GPU, none on a software renderer).
    explicit GLRenderDriver(int samples = -1);
    // The GL_RENDERER text names a renderer that runs on the CPU (Mesa's llvmpipe and the like).
    static bool IsSoftwareRenderer(const std::string& renderer);
    const std::string& renderer() const { return renderer_; }
    ~GLRenderDriver() override;
    GLRenderDriver(const GLRenderDriver&) = delete;
    GLRenderDriver& operator=(const GLRenderDriver&) = delete;

    const char* name() const override { return "OpenGL"; }
    void Draw(const RenderList& list, int width, int height) override;
    std::shared_ptr<Texture2D> ReadPixels() override;
    void Present(int windowWidth, int windowHeight) override;

    int samples() const { return samples_; }

private:
    struct Program {
        unsigned id = 0;
        std::map<std::string, int> uniforms;
        int U(const char* name);
    };
    struct CachedTexture {
        std::weak_ptr<const Texture2D> owner;
        unsigned id = 0;
    };

    void EnsureTargets(int width, int height);
    void DestroyTargets();
    void DrawView(const RenderList& list, const RenderView& view, float sx, float sy);
    void DrawMeshes(const RenderList& list, const RenderView& view, const Matrix4& viewProj);
    void DrawMesh(const MeshDraw& d, int mode);
    // The shaft drawn under a hole cutter, in the colour of the ground it is cut in.
    static MeshDraw HoleShaft(const MeshDraw& cutter, Color earth);
    void DrawTriangles(const std::vector<TexturedVertex>& tris, int mode, unsigned texture);
    void DrawUI(const RenderList& list, int width, int height);
    void UploadAtlas(const GlyphAtlas& atlas);
    unsigned TextureFor(const std::shared_ptr<const Texture2D>& tex);

    int samples_ = 4;
    std::string renderer_;
    int width_ = 0, height_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0;
    Program mesh_, sprite_;
    unsigned meshVao_[6] = {}, meshVbo_[6] = {};
    int meshCount_[6] = {};
    unsigned dynVao_ = 0, dynVbo_ = 0;
    unsigned atlasTex_ = 0, whiteTex_ = 0;
    std::uint64_t atlasVersion_ = 0;
    std::map<const Texture2D*, CachedTexture> textures_;
    std::vector<TexturedVertex> scratch_;
};

}  // namespace engine
