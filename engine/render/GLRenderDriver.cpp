/*
 * Turns a RenderList into a picture with OpenGL. Draw renders each camera view and then the UI
 * into one frame buffer and resolves that into a second, from which ReadPixels and Present take
 * the last picture. Meshes go through one shader program from fixed buffers; text, particles,
 * shadows and UI go through another as triangles streamed into a shared buffer. Holes in the
 * ground are cut with the stencil buffer, so the passes of a view depend on their order and on the
 * GL state left by the pass before. The same GL context must be current throughout.
 */
#include "engine/render/GLRenderDriver.h"

// Has to come before the GL headers: glext.h declares the newer entry points, such as
// glCreateShader, only when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/graphics/Texture2D.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/PrimitiveMesh.h"

namespace engine {

namespace {

// Hands on the untransformed position beside the world one, because the shaft and lip modes
// measure depth and radius in the mesh's own space, whatever its scale.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uWorld;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
void main() {
    vec4 w = uWorld * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vLocal = aPos;
    vNormal = uNormalMat * aNormal;
    gl_Position = uViewProj * w;
}
)";

// Modes: 0 lit, 1 unlit, 2 the shaft under a hole (its wall darkening with depth), 3 the
// bright lip around a hole (drawn on a slightly wider copy of the hole's shape).
const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
uniform vec4 uColor;
uniform int uMode;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
out vec4 frag;
void main() {
    if (uMode == 2) {
        // The shaft under a hole, seen from above through its opening: only the far wall
        // and the floor face away from the camera; the near wall and the top are open.
        vec3 n = normalize(vNormal);
        if (dot(n, uCamPos - vWorld) > 0.0) discard;
        float depth = clamp((1.0 - vLocal.y) * 0.5, 0.0, 1.0);
        vec3 deep = vec3(0.02, 0.025, 0.06);
        // The wall is the ground's earth: lit near the rim where the sun reaches in, and
        // fading to black within the first metre or so.
        float lit = 0.75 + 0.3 * max(dot(-n, normalize(-uLightDir)), 0.0);
        vec3 earth = mix(uColor.rgb, vec3(0.55, 0.38, 0.24), 0.55);
        // Faint strata make the wall read as a wall rather than a shade.
        float strata = 0.92 + 0.08 * step(0.5, fract(depth * 14.0));
        vec3 wall = earth * lit * strata;
        float dark = 1.0 - exp(-depth * 3.2);
        vec3 c = n.y < -0.5 ? deep : mix(wall, deep, dark);
        frag = vec4(c, 1.0);
        return;
    }
    if (uMode == 3) {
        float r = length(vLocal.xz) / 0.5;
        frag = vec4(1.0, 1.0, 1.0, 0.75 * (1.0 - smoothstep(0.9, 1.0, r)));
        return;
    }
    if (uMode == 1) {
        frag = uColor;
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 L = normalize(-uLightDir);
    vec3 V = normalize(uCamPos - vWorld);
    float ndl = dot(n, L);
    // A wrapped terminator keeps the shaded side soft, as toy-like casual games look.
    float wrap = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    vec3 sky = uAmbient * 1.05 + vec3(0.04, 0.05, 0.08);
    vec3 ground = uAmbient * 0.7;
    vec3 hemi = mix(ground, sky, n.y * 0.5 + 0.5);
    vec3 H = normalize(L + V);
    float specular = pow(max(dot(n, H), 0.0), 40.0) * 0.1 * step(0.0, ndl) * (1.0 - abs(n.y) * 0.8);
    // Rim and highlight only on the objects' sides: a wide flat ground would wash out.
    float rim = pow(1.0 - max(dot(n, V), 0.0), 3.0) * 0.15 * (1.0 - abs(n.y));
    vec3 c = uColor.rgb * (hemi * 0.78 + uLightColor * wrap * 0.45) + vec3(specular + rim) * uLightColor;
    frag = vec4(c, uColor.a);
}
)";

// The matrix decides what space the vertices are in: world space for text, shadows and particles,
// screen units for the UI, clip space for the sky gradient.
const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Modes: 0 coverage atlas (red channel as alpha), 1 RGBA texture, 2 soft disc over uv 0..1.
const char* kSpriteFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uMode;
uniform sampler2D uTex;
out vec4 frag;
void main() {
    if (uMode == 0) {
        frag = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
    } else if (uMode == 1) {
        frag = vColor * texture(uTex, vUv);
    } else {
        float r = length(vUv * 2.0 - 1.0);
        frag = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.15, 1.0, r)));
    }
}
)";

// Returns a shader the caller must delete. A failed compile deletes it here and throws with the
// driver's message, cut to what fits in the buffer.
unsigned Compile(GLenum type, const char* src) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("OpenGL shader does not compile: ") + log);
    }
    return s;
}

// Builds a program from both sources or throws with the linker's message; the caller owns the
// returned program.
unsigned Link(const char* vs, const char* fs) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: the program keeps both alive, and they go when it
    // is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("OpenGL program does not link: ") + log);
    }
    return p;
}

// The inverse transpose of the upper 3x3, so normals stay perpendicular under non-uniform scale.
void NormalMatrix(const Matrix4& m, float out[9]) {
    // For a scale of (2, 1, 1) the determinant is 2 and the diagonal comes out as 0.5, 1, 1: a
    // normal leans away from the stretched axis, as the surface does.
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A flattened object has no inverse. With scale (1, 0, 1) the floor avoids dividing by zero
    // and yields 1e12 along y, which the shader's normalize brings back to unit length.
    if (std::fabs(det) < 1e-12f) det = 1e-12f;
    float k = 1 / det;
    // Column-major inverse transpose = cofactor matrix / det.
    out[0] = (e * i - f * h) * k;
    out[1] = -(b * i - c * h) * k;
    out[2] = (b * f - c * e) * k;
    out[3] = -(d * i - f * g) * k;
    out[4] = (a * i - c * g) * k;
    out[5] = -(a * f - c * d) * k;
    out[6] = (d * h - e * g) * k;
    out[7] = -(a * h - b * g) * k;
    out[8] = (a * e - b * d) * k;
}

// Bit n of the mask stands for layer n, so layer 5 needs the value 32. The & 31 keeps the shift
// within the int's width.
bool InMask(int mask, int layer) {
    return (mask & (1 << (layer & 31))) != 0;
}

}  // namespace

// Looks a uniform up once per program and remembers the answer. A name the linker dropped gives
// -1, which is cached as well and which glUniform calls silently ignore.
int GLRenderDriver::Program::U(const char* n) {
    auto it = uniforms.find(n);
    if (it != uniforms.end()) return it->second;
    int loc = glGetUniformLocation(id, n);
    uniforms.emplace(n, loc);
    return loc;
}

// Matches by case-sensitive substring, since drivers put more text around these names. An empty
// string counts as hardware.
bool GLRenderDriver::IsSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

// A negative sample count means choose here; zero or more is a request, limited below to what the
// driver offers.
GLRenderDriver::GLRenderDriver(int samples) {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which a std::string must not be built from.
    renderer_ = renderer ? renderer : "";
    // A software renderer pays for every sample on the CPU: 4x costs it more than the
    // frame itself, so it draws without.
    if (samples < 0) samples = IsSoftwareRenderer(renderer_) ? 0 : 4;
    int maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 where the driver's limit is 4 gives 4.
    samples_ = std::clamp(samples, 0, std::max(maxSamples, 0));
    // One sample smooths nothing, so it is treated as plain storage, and Draw then leaves
    // GL_MULTISAMPLE alone.
    if (samples_ == 1) samples_ = 0;
    mesh_.id = Link(kMeshVs, kMeshFs);
    sprite_.id = Link(kSpriteVs, kSpriteFs);

    // One vertex array and buffer per primitive, indexed by the PrimitiveType value; DrawMesh uses
    // the same index, so the enum's values and these arrays of six must stay in step.
    glGenVertexArrays(6, meshVao_);
    glGenBuffers(6, meshVbo_);
    for (int t = 0; t < 6; ++t) {
        const auto& v = PrimitiveMesh::Get(static_cast<PrimitiveType>(t));
        meshCount_[t] = static_cast<int>(v.size());
        glBindVertexArray(meshVao_[t]);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_[t]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                     GL_STATIC_DRAW);
        // The attribute numbers are the layout locations in the mesh vertex shader. Each pointer
        // call also ties the buffer bound at that moment to the vertex array.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    }
    // The layout is set up once although the buffer is still empty: the vertex array remembers the
    // buffer's name, so DrawTriangles can replace the contents without repeating this.
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<void*>(offsetof(TexturedVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<void*>(offsetof(TexturedVertex, color)));
    glBindVertexArray(0);

    // One white pixel, for draws that need no picture: multiplied by the vertex colour it leaves
    // that colour unchanged.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Gets its pixels in UploadAtlas. The filter must be one without mipmaps, because the default
    // one would make a texture with a single level incomplete.
    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Deletes GL objects by name, so the context has to be still current here.
GLRenderDriver::~GLRenderDriver() {
    DestroyTargets();
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &atlasTex_);
    glDeleteTextures(1, &whiteTex_);
    glDeleteBuffers(6, meshVbo_);
    glDeleteVertexArrays(6, meshVao_);
    glDeleteBuffers(1, &dynVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteProgram(mesh_.id);
    glDeleteProgram(sprite_.id);
}

// Can run with nothing created, as before the first frame: names that are 0 are skipped.
void GLRenderDriver::DestroyTargets() {
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    // Zeroed names and size make the next EnsureTargets build anew, and tell Present that there is
    // no picture.
    msFbo_ = msColor_ = msDepth_ = resolveFbo_ = resolveColor_ = 0;
    width_ = height_ = 0;
}

// Keeps the buffers while the size stays the same, and otherwise replaces both. The first holds
// colour, depth and stencil for drawing; the second holds only the resolved colour.
void GLRenderDriver::EnsureTargets(int width, int height) {
    if (width == width_ && height == height_ && msFbo_) return;
    DestroyTargets();
    width_ = width;
    height_ = height;
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glGenRenderbuffers(1, &msColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
    // A count of 0 gives ordinary single-sample storage, so the same path serves drawing without
    // multisampling. Colour and depth must have equal counts for the frame buffer to be complete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    // The stencil bits are needed for the holes in DrawMeshes.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("OpenGL: the multisampled frame buffer is incomplete");
    // Multisampled pixels cannot be read with glReadPixels, nor scaled by a blit, so the picture
    // needs this plain copy.
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("OpenGL: the resolve frame buffer is incomplete");
}

// Uploads the whole atlas again, but only when its version differs from the last one sent, so
// unchanged glyphs cost nothing per frame.
void GLRenderDriver::UploadAtlas(const GlyphAtlas& atlas) {
    if (atlas.version() == atlasVersion_) return;
    atlasVersion_ = atlas.version();
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // The atlas has one byte per pixel. GL expects rows padded to 4 bytes by default, which would
    // skew an atlas whose size is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
}

// Finds or makes the GL texture of a picture. The cache is keyed by address and holds the picture
// weakly, so it never keeps one alive; a missing or empty picture draws as white.
unsigned GLRenderDriver::TextureFor(const std::shared_ptr<const Texture2D>& tex) {
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return whiteTex_;
    auto it = textures_.find(tex.get());
    // The address alone proves nothing, as a new picture may sit where a deleted one was; the
    // entry counts only while its owner is this very picture.
    if (it != textures_.end() && it->second.owner.lock() == tex) return it->second.id;
    unsigned id = 0;
    if (it != textures_.end()) {
        id = it->second.id;  // the address was reused by a new texture
    } else {
        glGenTextures(1, &id);
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textures_[tex.get()] = {tex, id};
    return id;
}

// Renders one whole frame. The result ends up in the resolve buffer and reaches the window only
// through Present.
void GLRenderDriver::Draw(const RenderList& list, int width, int height) {
    // A minimised window may report 0, and a frame buffer of that size would be incomplete.
    width = std::max(width, 1);
    height = std::max(height, 1);
    EnsureTargets(width, height);
    // Textures whose pictures are gone.
    for (auto it = textures_.begin(); it != textures_.end();) {
        // The owner is weak, so a picture released since the last frame shows up here and its GL
        // texture goes with it.
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    if (list.atlas) UploadAtlas(*list.atlas);

    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor and the write masks. Left over from an earlier pass they would let
    // parts of the last frame survive, so all are opened first.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // Nothing drawn at all shows black, as a window without a camera does.
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (samples_ > 0) glEnable(GL_MULTISAMPLE);

    // The list is laid out in its own screen units. At a screen width of 960 and a target width of
    // 1920, sx is 2 and a view at x = 480 starts at pixel 960.
    float sx = list.screenWidth > 0 ? static_cast<float>(width) / list.screenWidth : 1;
    float sy = list.screenHeight > 0 ? static_cast<float>(height) / list.screenHeight : 1;
    for (const RenderView& v : list.views) DrawView(list, v, sx, sy);
    DrawUI(list, width, height);

    // Averages the samples of each pixel into the plain buffer. The blit obeys the scissor test,
    // which DrawView and DrawUI therefore leave switched off.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws one camera's rectangle: clears it as the camera asks, then its meshes, shadows, text and
// particles. Later views draw over earlier ones where they overlap.
void GLRenderDriver::DrawView(const RenderList& list, const RenderView& view, float sx, float sy) {
    int x = static_cast<int>(std::lround(view.pixelRect.x * sx));
    int y = static_cast<int>(std::lround(view.pixelRect.y * sy));
    int w = static_cast<int>(std::lround(view.pixelRect.width * sx));
    int h = static_cast<int>(std::lround(view.pixelRect.height * sy));
    // An empty rectangle returns before any state is touched.
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, only the scissor does; without it this view's clear
    // would wipe the other views.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // DrawMeshes ends with the stencil mask at 0, under which the clear below would leave the
    // previous view's hole marks in place.
    glStencilMask(0xFF);
    switch (view.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(view.background.r, view.background.g, view.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    if (view.clearFlags == CameraClearFlags::Skybox) {
        // No sky boxes here: a soft vertical gradient from the background colour.
        Color top = Color::Lerp(view.background, Color::white(), 0.25f), bottom = view.background;
        // The top is a quarter of the way to white: a background channel of 0.2 becomes 0.2 + 0.8
        // × 0.25 = 0.4.
        top.a = bottom.a = 1;
        Rect s = list.atlas ? list.atlas->solidUV() : Rect{};
        Vector2 uv{s.x, s.y};
        // Two triangles whose corners at -1 and 1 already cover the whole viewport in clip space.
        scratch_ = {{{-1, -1, 1}, uv, bottom}, {{1, -1, 1}, uv, bottom}, {{1, 1, 1}, uv, top},
                    {{-1, -1, 1}, uv, bottom}, {{1, 1, 1}, uv, top},     {{-1, 1, 1}, uv, top}};
        // With the depth test off nothing is written to the depth buffer either, so the cleared
        // depth stays and every mesh can draw over the gradient.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(sprite_.id);
        Matrix4 id;
        glUniformMatrix4fv(sprite_.U("uViewProj"), 1, GL_FALSE, id.m);
        DrawTriangles(scratch_, 0, atlasTex_);
    }
    Matrix4 viewProj = view.projection * view.view;
    DrawMeshes(list, view, viewProj);
    glDisable(GL_SCISSOR_TEST);
}

namespace {
// How deep a hole's shaft reaches below its opening: down to the catch floor.
constexpr float kShaftDepth = 3.1f;
}  // namespace

// Makes a stretched cylinder from a hole's cutter, for the shader's shaft mode.
MeshDraw GLRenderDriver::HoleShaft(const MeshDraw& cutter, Color earth) {
    // The cutter's own x and z axes (its size and turn on the ground), a y axis that
    // spans the shaft: the unit cylinder's top at the opening, its bottom kShaftDepth below.
    MeshDraw shaft = cutter;
    shaft.mesh = PrimitiveType::Cylinder;
    shaft.color = earth;
    Matrix4& w = shaft.world;
    // The cylinder runs from -1 to 1 in y, hence half the depth as scale. For an opening at y = 0
    // the centre lands at -1.55, the top at 0 and the bottom at -3.1.
    w.at(0, 1) = 0, w.at(1, 1) = kShaftDepth * 0.5f, w.at(2, 1) = 0;
    w.at(1, 3) = cutter.world.at(1, 3) - kShaftDepth * 0.5f;
    return shaft;
}

// Expects the mesh program in use with the view and light uniforms set; it adds what differs per
// object. The mode picks the fragment shader's branch.
void GLRenderDriver::DrawMesh(const MeshDraw& d, int mode) {
    int t = static_cast<int>(d.mesh);
    glUniformMatrix4fv(mesh_.U("uWorld"), 1, GL_FALSE, d.world.m);
    float nm[9];
    NormalMatrix(d.world, nm);
    glUniformMatrix3fv(mesh_.U("uNormalMat"), 1, GL_FALSE, nm);
    glUniform4f(mesh_.U("uColor"), d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform1i(mesh_.U("uMode"), mode);
    glBindVertexArray(meshVao_[t]);
    glDrawArrays(GL_TRIANGLES, 0, meshCount_[t]);
}

// Draws everything of a view in a fixed order: holes mark the stencil, later passes read the
// marks, and blended things come last because they need the finished scene behind them.
void GLRenderDriver::DrawMeshes(const RenderList& list, const RenderView& view, const Matrix4& viewProj) {
    glUseProgram(mesh_.id);
    glUniformMatrix4fv(mesh_.U("uViewProj"), 1, GL_FALSE, viewProj.m);
    const SceneLight& l = list.light;
    // The way the light travels; the shader negates it to get the direction towards the light.
    Vector3 dir = l.direction.normalized();
    glUniform3f(mesh_.U("uLightDir"), dir.x, dir.y, dir.z);
    glUniform3f(mesh_.U("uLightColor"), l.color.r * l.intensity, l.color.g * l.intensity,
                l.color.b * l.intensity);
    glUniform3f(mesh_.U("uAmbient"), l.ambient.r, l.ambient.g, l.ambient.b);
    glUniform3f(mesh_.U("uCamPos"), view.position.x, view.position.y, view.position.z);
    glDisable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);

    // 1. The holes' silhouettes into the stencil buffer.
    glDisable(GL_DEPTH_TEST);
    // The silhouettes are to leave only stencil marks, so neither depth nor colour is written.
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    // Writes the reference value 1 rather than counting up, so overlapping holes still read as 1
    // in the tests below.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    bool anyHole = false;
    for (const MeshDraw& d : list.meshes)
        if (d.cutsHole && InMask(view.cullingMask, d.layer)) {
            DrawMesh(d, 1);
            anyHole = true;
        }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Freezes the marks: from here on passes can only test them.
    glStencilMask(0);
    // 2. The shaft under each hole, with depth, so that what falls in is drawn in front
    // of its far wall and hidden behind the ground outside the opening.
    if (anyHole) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        // Keeps the shaft within the opening, although its geometry reaches sideways behind the
        // ground when seen at a slant.
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        // The wall takes the colour of the ground the hole is cut in (the last one listed
        // is the level's own, on top of the scene's).
        Color earth{0.55f, 0.5f, 0.45f, 1};
        for (const MeshDraw& d : list.meshes)
            if (d.receivesHoles && InMask(view.cullingMask, d.layer)) earth = d.color;
        // The shader discards the shaft's faces turned to the camera, so one can look in past the
        // near wall.
        for (const MeshDraw& d : list.meshes)
            if (d.cutsHole && InMask(view.cullingMask, d.layer)) DrawMesh(HoleShaft(d, earth), 2);
    }
    // 3. The ground, everywhere but the holes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The ground also leaves its depth out over a hole. Otherwise it would hide the shaft and
    // whatever has dropped below the surface. Shadows and lips keep this same test.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    for (const MeshDraw& d : list.meshes)
        if (d.receivesHoles && InMask(view.cullingMask, d.layer)) DrawMesh(d, d.unlit ? 1 : 0);
    // 4. Blob shadows on the ground, not over the holes.
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while the zero and one factors keep the alpha already in the
    // frame buffer.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadows towards the camera in depth. The small lift of 0.01 alone may be too
    // little at a distance, where ground and shadow would flicker through each other.
    glPolygonOffset(-1, -4);
    scratch_.clear();
    for (const BlobShadow& s : list.shadows) {
        if (!InMask(view.cullingMask, s.layer)) continue;
        Color c{0.08f, 0.1f, 0.2f, s.alpha};
        Vector3 p = s.center + Vector3{0, 0.01f, 0};
        float r = s.radius;
        // A flat square around the centre with uv from 0 to 1; the sprite shader's disc fades to
        // nothing at the square's edge midpoints, so the corners stay invisible.
        TexturedVertex a{p + Vector3{-r, 0, -r}, {0, 0}, c}, b{p + Vector3{r, 0, -r}, {1, 0}, c},
            cc{p + Vector3{r, 0, r}, {1, 1}, c}, d{p + Vector3{-r, 0, r}, {0, 1}, c};
        scratch_.insert(scratch_.end(), {a, b, cc, a, cc, d});
    }
    glUseProgram(sprite_.id);
    glUniformMatrix4fv(sprite_.U("uViewProj"), 1, GL_FALSE, viewProj.m);
    if (!scratch_.empty()) DrawTriangles(scratch_, 2, whiteTex_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // A bright lip around each hole, on the ground and under whatever stands there.
    if (anyHole) {
        glUseProgram(mesh_.id);
        // Without a depth test the lip lies cleanly on the ground. Objects drawn afterwards still
        // cover it, because they test against the ground's depth.
        glDisable(GL_DEPTH_TEST);
        for (const MeshDraw& d : list.meshes) {
            if (!d.cutsHole || !InMask(view.cullingMask, d.layer)) continue;
            MeshDraw lip = d;
            // A tenth wider on the ground, and the stencil removes the part over the hole. The
            // hole's rim then lies at 1 / 1.1 = 0.91 of the lip's radius, just where the shader
            // starts fading from 0.9 to 1.
            lip.world = d.world * Matrix4::Scale({1.1f, 1, 1.1f});
            DrawMesh(lip, 3);
        }
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_STENCIL_TEST);

    // 5. Opaque objects, then 6. transparent ones far to near.
    glUseProgram(mesh_.id);
    // The mesh program still has its view and light uniforms from the start, as uniforms belong to
    // the program and outlast a switch.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    std::vector<std::pair<float, const MeshDraw*>> transparent;
    // The third row of the view matrix is the camera's depth axis in world space; the sort below
    // compares positions along it.
    Vector3 forward{view.view.at(2, 0), view.view.at(2, 1), view.view.at(2, 2)};
    for (const MeshDraw& d : list.meshes) {
        // Holes and ground have been drawn already, and a fully transparent object would change
        // nothing.
        if (d.cutsHole || d.receivesHoles || !InMask(view.cullingMask, d.layer) || d.color.a <= 0) continue;
        if (d.color.a < 0.999f) {
            Vector3 p{d.world.at(0, 3), d.world.at(1, 3), d.world.at(2, 3)};
            // Depth is taken at the object's origin, so large objects that interlock are ordered
            // as wholes. The pointer stays valid as the list is not changed while drawing.
            transparent.push_back({Vector3::Dot(p - view.position, forward), &d});
            continue;
        }
        DrawMesh(d, d.unlit ? 1 : 0);
    }
    std::sort(transparent.begin(), transparent.end(), [](auto& a, auto& b) { return a.first > b.first; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Transparent objects are hidden by opaque ones but write no depth, so one does not cut out
    // another behind it. Text and particles below rely on this too.
    glDepthMask(GL_FALSE);
    for (auto& [dist, d] : transparent) DrawMesh(*d, d->unlit ? 1 : 0);

    // 7. World text and particles, blended, tested against the scene but not hiding it.
    glUseProgram(sprite_.id);
    glUniformMatrix4fv(sprite_.U("uViewProj"), 1, GL_FALSE, viewProj.m);
    for (const WorldTextDraw& t : list.texts)
        if (InMask(view.cullingMask, t.layer)) DrawTriangles(t.triangles, 0, atlasTex_);
    scratch_.clear();
    // The first two rows of the view matrix are the camera's right and up axes in world space;
    // squares spanned by them face the camera.
    Vector3 right{view.view.at(0, 0), view.view.at(0, 1), view.view.at(0, 2)};
    Vector3 up{view.view.at(1, 0), view.view.at(1, 1), view.view.at(1, 2)};
    for (const ParticleDraw& p : list.particles) {
        if (!InMask(view.cullingMask, p.layer)) continue;
        // The size is the full width: a particle of size 2 reaches 1 to each side of its position.
        Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        TexturedVertex a{p.position - r - u, {0, 0}, p.color}, b{p.position + r - u, {1, 0}, p.color},
            c{p.position + r + u, {1, 1}, p.color}, d{p.position - r + u, {0, 1}, p.color};
        scratch_.insert(scratch_.end(), {a, b, c, a, c, d});
    }
    if (!scratch_.empty()) DrawTriangles(scratch_, 2, whiteTex_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Streams the triangles and draws them in one call. The sprite program must be in use with its
// matrix set, since glUniform acts on the current program.
void GLRenderDriver::DrawTriangles(const std::vector<TexturedVertex>& tris, int mode, unsigned texture) {
    if (tris.empty()) return;
    glUniform1i(sprite_.U("uMode"), mode);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(sprite_.U("uTex"), 0);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    // Allocating fresh storage each time lets the driver keep the old contents for draws still
    // under way, instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(TexturedVertex)), tris.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(tris.size()));
}

// Draws the batches over all views in list order. There is no depth test, so a later batch covers
// an earlier one.
void GLRenderDriver::DrawUI(const RenderList& list, int width, int height) {
    if (list.ui.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(sprite_.id);
    // Without a screen size in the list, one UI unit is one pixel.
    float sw = list.screenWidth > 0 ? static_cast<float>(list.screenWidth) : static_cast<float>(width);
    float sh = list.screenHeight > 0 ? static_cast<float>(list.screenHeight) : static_cast<float>(height);
    Matrix4 proj = Matrix4::PixelOrtho(sw, sh);
    glUniformMatrix4fv(sprite_.U("uViewProj"), 1, GL_FALSE, proj.m);
    // The scissor works in target pixels, not UI units, so clip rectangles need this scale; the
    // vertices get it through the projection and viewport.
    float kx = width / sw, ky = height / sh;
    for (const UIBatch& b : list.ui) {
        if (b.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Rounds outwards so that partly covered edge pixels stay: a clip from 10.4 to 20.2 at
            // scale 1 becomes 10 to 21, 11 pixels wide.
            int x0 = static_cast<int>(std::floor(b.clip.xMin() * kx)),
                y0 = static_cast<int>(std::floor(b.clip.yMin() * ky));
            int x1 = static_cast<int>(std::ceil(b.clip.xMax() * kx)),
                y1 = static_cast<int>(std::ceil(b.clip.yMax() * ky));
            // A negative size is a GL error that would leave the previous batch's scissor in
            // force; zero hides the batch instead.
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (b.source == UIBatch::Source::Texture)
            DrawTriangles(b.triangles, 1, TextureFor(b.texture));
        else
            DrawTriangles(b.triangles, 0, atlasTex_);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Copies the last drawn frame back to memory, waiting for the GPU to finish it. Before the first
// Draw the size is 0 and the texture comes back empty.
std::shared_ptr<Texture2D> GLRenderDriver::ReadPixels() {
    auto tex = std::make_shared<Texture2D>(width_, height_);
    if (width_ <= 0 || height_ <= 0) return tex;
    std::vector<std::uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL hands the bottom row first; Texture2D takes rows top down here.
    std::vector<std::uint8_t> top(rows.size());
    // Row y moves to height - 1 - y: of three rows, 0 goes to 2, 1 stays and 2 goes to 0.
    size_t stride = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(rows.begin() + static_cast<long>(y * stride), stride,
                    top.begin() + static_cast<long>((height_ - 1 - y) * stride));
    tex->SetPixelsTopDown(width_, height_, top);
    return tex;
}

// Copies the last frame to the window, stretched when the sizes differ; swapping the window's
// buffers is left to the caller. Does nothing before the first Draw.
void GLRenderDriver::Present(int windowWidth, int windowHeight) {
    if (!resolveFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      width_ == windowWidth && height_ == windowHeight ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
