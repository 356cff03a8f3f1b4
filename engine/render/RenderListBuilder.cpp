/*
 * Turns the scene and the UI into a RenderList once per Build. Cameras come first, then one pass
 * over the objects collects meshes, light, world text and particles, and notes shadow casters and
 * grounds on the side. AddShadows must follow that pass, since it pairs those two lists and uses
 * the light's shadow strength. The UI comes last and keeps its drawing order while merging
 * neighbours into batches. World text and UI text both go through GlyphQuads and share one atlas.
 */
#include "engine/render/RenderListBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TextMesh.h"
#include "engine/graphics/GraphicsResources.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// Composed from position, rotation and one scale per axis, so the result cannot hold any skew.
Matrix4 WorldMatrix(const Transform* t) {
    return Matrix4::TRS(t->position(), t->rotation(), t->lossyScale());
}

// World-space bounds of a primitive under a matrix.
void WorldBounds(PrimitiveType type, const Matrix4& m, Vector3& lo, Vector3& hi) {
    Vector3 a, b;
    PrimitiveMesh::Bounds(type, a, b);
    // The box starts inside out, so the first corner replaces both limits.
    lo = {1e30f, 1e30f, 1e30f};
    hi = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes b.x, a.y and b.z. All eight are needed
        // because rotation can make any of them the outermost; a unit cube turned 45 degrees about
        // y spans about 1.41 in x.
        Vector3 p = m.MultiplyPoint3x4({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

// Glyph quads for laid-out text: `place` maps a point of the layout's space to the output.
template <class Place>
void GlyphQuads(GlyphAtlas& atlas, const Font& font, const TextLayout& layout, float pixelsPerUnit,
                Color tint, Place place, std::vector<TexturedVertex>& out) {
    for (const TextLayout::Glyph& g : layout.glyphs) {
        if (g.codepoint == U' ' || g.codepoint == U'\t' || g.codepoint == U'\n') continue;
        // The size asked for is in output pixels. The entry is used up before the next Get, which
        // may empty the atlas.
        const GlyphAtlas::Entry& e = atlas.Get(font, g.codepoint, g.size * pixelsPerUnit);
        if (e.width == 0 || e.height == 0) continue;
        // Cancels the atlas's rounding: size 10.4 at one pixel per unit is rasterised at 10, and k
        // = 1.04 stretches it back.
        float k = g.size / e.pixelSize;  // layout units per atlas pixel
        float x0 = g.position.x + e.xOffset * k, x1 = x0 + e.width * k;
        // Bitmap offsets grow downwards but the layout's y grows upwards, hence the subtraction;
        // y1 is the top edge.
        float y1 = g.position.y - e.yOffset * k, y0 = y1 - e.height * k;
        // Italics lean by moving only the top edge: a glyph 10 units high shifts by 2.
        float slant = g.italic ? (y1 - y0) * 0.2f : 0;
        Color c = g.color * tint;
        auto quad = [&](float dx) {
            TexturedVertex a{place(x0 + dx, y0), {e.uv.xMin(), e.uv.yMin()}, c};
            TexturedVertex b{place(x1 + dx, y0), {e.uv.xMax(), e.uv.yMin()}, c};
            TexturedVertex cc{place(x1 + dx + slant, y1), {e.uv.xMax(), e.uv.yMax()}, c};
            TexturedVertex d{place(x0 + dx + slant, y1), {e.uv.xMin(), e.uv.yMax()}, c};
            out.insert(out.end(), {a, b, cc, a, cc, d});
        };
        // The bold pass after this one is shifted by 4% of the size but by no less than one output
        // pixel: at size 12 and one pixel per unit, 0.48 becomes 1.
        quad(0);
        // Fonts without a bold face are emboldened by a second, slightly shifted pass.
        if (g.bold) quad(std::max(g.size * 0.04f, 1.0f / pixelsPerUnit));
    }
}

}  // namespace

void RenderListBuilder::Build(Runtime& runtime, RenderList& out) {
    out.Clear();
    out.screenWidth = runtime.screen().width;
    out.screenHeight = runtime.screen().height;
    out.frame = static_cast<std::uint64_t>(runtime.time().frameCount);
    // The list only borrows the atlas, so it must still exist when the list is drawn.
    out.atlas = &atlas_;
    AddCameras(runtime, out);
    AddScene(runtime, out);
    AddShadows(out);
    AddUI(out);
}

void RenderListBuilder::AddCameras(Runtime& runtime, RenderList& out) {
    // The brains place their cameras once a frame; a no-op when already done this frame.
    if (runtime.FindSingleton<CameraSystem>()) CameraSystem::Current().UpdateCameras();
    for (Camera* c : Camera::allCameras()) {
        RenderView v;
        const Transform* t = c->transform();
        v.position = t->position();
        v.view = Matrix4::View(t->position(), t->rotation());
        // Both projections divide by far minus near, so near is kept positive and far beyond it:
        // 0.3 and 0.3 become 0.3 and 0.301.
        float nearZ = std::max(c->nearClipPlane, 1e-3f), farZ = std::max(c->farClipPlane, nearZ + 1e-3f);
        v.projection = c->orthographic ? Matrix4::Orthographic(c->orthographicSize, c->aspect(), nearZ, farZ)
                                       : Matrix4::Perspective(c->fieldOfView, c->aspect(), nearZ, farZ);
        v.pixelRect = c->pixelRect();
        v.clearFlags = c->clearFlags;
        v.background = c->backgroundColor;
        v.cullingMask = c->cullingMask;
        out.views.push_back(v);
    }
}

void RenderListBuilder::AddScene(Runtime& runtime, RenderList& out) {
    // Both lists are members, so the previous frame's entries have to go first.
    casters_.clear();
    grounds_.clear();
    bool haveLight = false;
    std::shared_ptr<Font> font;
    for (GameObject* go : runtime.world().objects()) {
        if (go->destroyRequested() || !go->activeInHierarchy()) continue;
        const Transform* t = go->transform();
        int layer = go->layer();
        if (auto* r = go->GetComponent<MeshRenderer>(); r && r->isActiveAndEnabled()) {
            if (auto* f = go->GetComponent<MeshFilter>()) {
                MeshDraw d;
                d.mesh = f->mesh;
                d.world = WorldMatrix(t);
                d.color = r->color;
                d.unlit = r->unlit;
                d.cutsHole = r->cutsHole;
                d.receivesHoles = r->receivesHoles;
                d.layer = layer;
                Vector3 lo, hi;
                WorldBounds(d.mesh, d.world, lo, hi);
                // Grounds receive shadows and never cast them; hole cutters and colours with alpha
                // 0.5 or less cast none. A caster is kept as the centre of its box's underside and
                // half its wider horizontal side: a unit cube at y = 0.5 gives y = 0 and radius
                // 0.5.
                if (d.receivesHoles)
                    grounds_.push_back({lo, hi});
                else if (r->castShadows && !d.cutsHole && r->color.a > 0.5f)
                    casters_.push_back({{(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2},
                                        std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f,
                                        layer});
                out.meshes.push_back(d);
            }
        }
        // The first active light in object order wins; without one, the defaults restored by Clear
        // remain.
        if (!haveLight)
            if (auto* l = go->GetComponent<Light>(); l && l->isActiveAndEnabled()) {
                haveLight = true;
                out.light.direction = t->forward().normalized();
                out.light.color = l->color;
                out.light.intensity = l->intensity;
                out.light.ambient = l->ambient;
                out.light.shadowStrength = l->shadowStrength;
            }
        if (auto* tm = go->GetComponent<TextMesh>(); tm && !tm->text.empty()) {
            // Fetched only when the first non-empty text turns up, then shared by the other texts
            // of this frame.
            if (!font) font = GraphicsResources::Install().DefaultFont();
            if (!font) continue;
            TextGenerationSettings s;
            s.font = font.get();
            s.fontSize = static_cast<float>(tm->fontSize > 0 ? tm->fontSize : 13);
            s.fontStyle = tm->fontStyle;
            s.color = tm->color;
            s.lineSpacing = tm->lineSpacing;
            s.richText = tm->richText;
            s.alignment = tm->anchor;
            s.horizontalOverflow = HorizontalWrapMode::Overflow;
            s.verticalOverflow = VerticalWrapMode::Overflow;
            // An empty rectangle leaves the anchor a single point to align to, the object's own
            // origin.
            s.rect = {0, 0, 0, 0};
            TextLayout layout = TextGenerator::Generate(Utf8::Decode(tm->text), s);
            // characterSize world units per ten points of font size.
            float unit = tm->characterSize / 10;
            Matrix4 m = WorldMatrix(t);
            WorldTextDraw w;
            w.layer = layer;
            // Dividing by the font size makes a glyph of that size rasterise at kWorldTextPixels
            // however large it appears. The tint is white because the text's colour already went
            // in through the settings.
            GlyphQuads(
                atlas_, *font, layout, kWorldTextPixels / s.fontSize, Color::white(),
                [&](float x, float y) {
                    // With characterSize 0.5 a unit is 0.05, so a glyph of size 20 stands 1 world
                    // unit high before the object's scale.
                    return m.MultiplyPoint3x4({x * unit, y * unit, tm->offsetZ});
                },
                w.triangles);
            if (!w.triangles.empty()) out.texts.push_back(std::move(w));
        }
        // Positions are passed on as they are, without the object's matrix.
        if (auto* ps = go->GetComponent<ParticleSystem>(); ps && ps->particleCount() > 0)
            for (const ParticleSystem::Particle& p : ps->Particles())
                out.particles.push_back({p.position, p.size, p.color, layer});
    }
}

void RenderListBuilder::AddShadows(RenderList& out) {
    if (grounds_.empty()) return;
    for (const Caster& c : casters_) {
        // Finds the highest ground under the caster's centre; the huge negative start means none
        // was found. Only the centre counts, so an object whose edge alone overhangs a ground gets
        // no shadow there.
        float best = -1e30f;
        for (const Ground& g : grounds_) {
            if (c.bottom.x < g.min.x || c.bottom.x > g.max.x || c.bottom.z < g.min.z || c.bottom.z > g.max.z)
                continue;
            // Below the ground's top (fallen into a hole) casts nothing on it.
            if (g.max.y > c.bottom.y + 0.05f) continue;
            best = std::max(best, g.max.y);
        }
        if (best < -1e29f) continue;
        // With radius 0.5 the shadow is gone at height 2; at height 1 the fade is 0.5 and the
        // disc's radius 0.5 * 1.7 = 0.85. Slightly sunken objects give a negative height, which
        // the clamp turns into full strength.
        float height = c.bottom.y - best;
        // Fades and widens as the object rises, as a soft contact shadow does.
        float fade = std::clamp(1 - height / (4 * std::max(c.radius, 0.25f)), 0.f, 1.f);
        if (fade <= 0) continue;
        out.shadows.push_back({{c.bottom.x, best, c.bottom.z},
                               c.radius * (1.5f + 0.4f * (1 - fade)),
                               out.light.shadowStrength * fade,
                               c.layer});
    }
}

UIBatch& RenderListBuilder::Batch(RenderList& out, UIBatch::Source source,
                                  const std::shared_ptr<const Texture2D>& texture, const UIDrawItem& item) {
    // Only the last batch may be extended: joining an earlier one would draw the item beneath
    // whatever came between.
    if (!out.ui.empty()) {
        UIBatch& last = out.ui.back();
        if (last.source == source && last.texture == texture && last.clipped == item.clipped &&
            (!item.clipped || last.clip == item.clipRect))
            return last;
    }
    UIBatch b;
    b.source = source;
    b.texture = texture;
    b.clipped = item.clipped;
    b.clip = item.clipRect;
    out.ui.push_back(std::move(b));
    // The reference holds only until another batch is added, as the vector may then move its
    // elements.
    return out.ui.back();
}

void RenderListBuilder::AddUI(RenderList& out) {
    UISystem* ui = UISystem::Find();
    if (!ui) return;
    ui->RefreshCanvases();
    for (const UIDrawItem& item : ui->BuildDrawList()) {
        // An alpha of 0.002 is about half a step of an 8-bit channel, too faint to show.
        if (!item.visible || item.color.a <= 0.002f || !item.graphic) continue;
        // Batches hold screen pixels, so items on a canvas in world space do not belong in them.
        if (item.canvas && !item.canvas->rootCanvas()->isScreenSpace()) continue;
        if (auto* img = dynamic_cast<const Image*>(item.graphic))
            AddImage(*img, item, out);
        else if (auto* txt = dynamic_cast<const Text*>(item.graphic))
            AddText(*txt, item, out);
    }
}

void RenderListBuilder::AddImage(const Image& image, const UIDrawItem& item, RenderList& out) {
    std::vector<UIVertex> tris;
    image.GenerateMesh(tris);
    // Leaving before Batch is called avoids adding an empty batch.
    if (tris.empty()) return;
    const auto& sprite = image.activeSprite();
    std::shared_ptr<const Texture2D> tex = sprite ? sprite->texture() : nullptr;
    // An image without a texture samples the atlas's solid patch instead, so it can share a batch
    // with the text around it.
    UIBatch& b = Batch(out, tex ? UIBatch::Source::Texture : UIBatch::Source::Atlas, tex, item);
    const Transform* t = image.transform();
    Rect solid = atlas_.solidUV();
    for (const UIVertex& v : tris) {
        Vector3 p = t->TransformPoint(v.position);
        b.triangles.push_back({{p.x, p.y, 0}, tex ? v.uv : Vector2{solid.x, solid.y}, item.color});
    }
}

void RenderListBuilder::AddText(const Text& text, const UIDrawItem& item, RenderList& out) {
    if (text.text.empty()) return;
    std::shared_ptr<Font> font = text.GetFont();
    if (!font) return;
    const TextLayout& layout = text.layout();
    if (layout.glyphs.empty()) return;
    const Transform* t = text.transform();
    // Rasterises at the size seen on screen: size 14 at scale 2 uses a 28 pixel glyph, while the
    // quad stays 14 units and the transform doubles it. The absolute value serves mirrored text,
    // and the floor keeps GlyphQuads from dividing by zero.
    float scale = std::max(std::fabs(t->lossyScale().x), 1e-3f);
    Color tint = text.tint();
    // The group's fade is applied here because the text takes its colour from its own tint, not
    // from item.color as images do.
    tint.a *= item.groupAlpha;
    UIBatch& b = Batch(out, UIBatch::Source::Atlas, nullptr, item);
    GlyphQuads(
        atlas_, *font, layout, scale, tint,
        [&](float x, float y) {
            Vector3 p = t->TransformPoint({x, y, 0});
            return Vector3{p.x, p.y, 0};
        },
        b.triangles);
}

}  // namespace engine
