#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

VESKO_REGISTER(Image);

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Method("SetNativeSize", &Image::SetNativeSize);
}

void Image::SetFillAmount(float value) {
    fillAmount_ = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
}

float Image::pixelsPerUnit() const {
    const auto& sprite = activeSprite();
    float spritePPU = sprite ? sprite->pixelsPerUnit() : 100.f;
    Canvas* c = canvas();
    float refPPU = c ? c->referencePixelsPerUnit : 100.f;
    float mult = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.f;
    return refPPU / spritePPU / mult;
}

float Image::preferredWidth() const {
    return activeSprite() ? activeSprite()->rect().width * pixelsPerUnit() : 0;
}
float Image::preferredHeight() const {
    return activeSprite() ? activeSprite()->rect().height * pixelsPerUnit() : 0;
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !activeSprite()) return;
    rt->SetLayout(rt->anchorMin(), rt->anchorMin(), rt->pivot(), rt->anchoredPosition(),
                  {preferredWidth(), preferredHeight()});
}

Rect Image::GetDrawingRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    const auto& sprite = activeSprite();
    if (!preserveAspect || !sprite || (type != Type::Simple && type != Type::Filled)) return r;
    Vector2 s = sprite->rect().size();
    if (s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    float spriteRatio = s.x / s.y, rectRatio = r.width / r.height;
    Vector2 pivot = rt->pivot();
    if (spriteRatio > rectRatio) {
        float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    } else {
        float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

namespace {
void Quad(std::vector<UIVertex>& out, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1) {
    UIVertex a{p0, uv0}, b{{p0.x, p1.y}, {uv0.x, uv1.y}}, c{p1, uv1}, d{{p1.x, p0.y}, {uv1.x, uv0.y}};
    out.insert(out.end(), {a, b, c, a, c, d});
}

// The rectangle p0…p1 as tiles of step.x × step.y (0: one piece along that axis), each
// whole tile showing uv0…uv1 and the last of a row or column cut short with its picture.
void Tiles(std::vector<UIVertex>& out, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, float stepX,
           float stepY) {
    // Float noise must not leave a sliver of a tile at the far edge.
    auto count = [](float length, float step) {
        if (step <= 0) return 1;
        float n = length / step;
        return std::max(1, static_cast<int>(std::ceil(n - 1e-4f)));
    };
    int nx = count(p1.x - p0.x, stepX), ny = count(p1.y - p0.y, stepY);
    if (stepX <= 0) stepX = p1.x - p0.x;
    if (stepY <= 0) stepY = p1.y - p0.y;
    for (int j = 0; j < ny; ++j) {
        float y0 = p0.y + j * stepY, y1 = j + 1 == ny ? p1.y : y0 + stepY;
        float v1 = uv0.y + (uv1.y - uv0.y) * std::min(1.f, (y1 - y0) / stepY);
        for (int i = 0; i < nx; ++i) {
            float x0 = p0.x + i * stepX, x1 = i + 1 == nx ? p1.x : x0 + stepX;
            float u1 = uv0.x + (uv1.x - uv0.x) * std::min(1.f, (x1 - x0) / stepX);
            Quad(out, {x0, y0}, {x1, y1}, uv0, {u1, v1});
        }
    }
}

// A tile size for an area: the given one, or the whole area along an axis the sprite
// gives no size to, grown when a tiny tile would make an unbounded number of quads.
void TileSizeWithin(float width, float height, float& tileW, float& tileH) {
    constexpr float kMaxTiles = 16384;
    if (!(tileW > 0)) tileW = width;
    if (!(tileH > 0)) tileH = height;
    if (width <= 0 || height <= 0) return;
    float tiles = std::ceil(width / tileW) * std::ceil(height / tileH);
    if (tiles > kMaxTiles) {
        float k = std::sqrt(tiles / kMaxTiles);
        tileW *= k;
        tileH *= k;
    }
}

Vector2 UvAt(const Rect& r, const Rect& uv, Vector2 p) {
    float u = r.width != 0 ? (p.x - r.x) / r.width : 0, v = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {uv.x + u * uv.width, uv.y + v * uv.height};
}

// Where a ray from `c` (inside or on the edge of r) leaves r.
Vector2 RayExit(const Rect& r, Vector2 c, float angleDeg) {
    float a = angleDeg * kDeg2Rad;
    Vector2 d{std::cos(a), std::sin(a)};
    float t = std::numeric_limits<float>::infinity();
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.yMin() - c.y) / d.y);
    if (!std::isfinite(t) || t < 0) t = 0;
    return {c.x + d.x * t, c.y + d.y * t};
}

// The part of r swept by a ray turning from `start` by `sweep` degrees around c,
// clockwise or not, as a fan of triangles.
void RadialFan(std::vector<UIVertex>& out, const Rect& r, const Rect& uv, Vector2 c, float start, float sweep,
               bool clockwise) {
    if (sweep <= 0) return;
    float sign = clockwise ? -1.f : 1.f;
    std::vector<std::pair<float, Vector2>> pts;
    pts.push_back({0.f, RayExit(r, c, start)});
    Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (Vector2 k : corners) {
        Vector2 d = k - c;
        if (d.magnitude() < 1e-5f) continue;
        float ang = std::atan2(d.y, d.x) * kRad2Deg;
        float rel = std::fmod((ang - start) * sign + 720.f, 360.f);
        if (rel > 1e-4f && rel < sweep - 1e-4f) pts.push_back({rel, k});
    }
    pts.push_back({sweep, RayExit(r, c, start + sign * sweep)});
    std::sort(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.first < b.first; });
    UIVertex centre{c, UvAt(r, uv, c)};
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        UIVertex a{pts[i].second, UvAt(r, uv, pts[i].second)},
            b{pts[i + 1].second, UvAt(r, uv, pts[i + 1].second)};
        out.insert(out.end(), {centre, a, b});
    }
}
}  // namespace

void Image::GenerateMesh(std::vector<UIVertex>& out) const {
    Rect r = GetDrawingRect();
    if (r.width <= 0 || r.height <= 0) return;
    const auto& sprite = activeSprite();
    Rect uv = sprite ? sprite->uvRect() : Rect{0, 0, 1, 1};
    Vector2 p0{r.xMin(), r.yMin()}, p1{r.xMax(), r.yMax()};
    Vector2 uv0{uv.xMin(), uv.yMin()}, uv1{uv.xMax(), uv.yMax()};

    if ((type == Type::Sliced || type == Type::Tiled) && sprite) {
        Vector4 b = sprite->border();
        float ppu = pixelsPerUnit();
        // Border widths on screen, shrunk together when the rectangle is smaller than both.
        float l = b.x * ppu, bo = b.y * ppu, ri = b.z * ppu, to = b.w * ppu;
        if (l + ri > r.width && l + ri > 0) {
            float k = r.width / (l + ri);
            l *= k;
            ri *= k;
        }
        if (bo + to > r.height && bo + to > 0) {
            float k = r.height / (bo + to);
            bo *= k;
            to *= k;
        }
        float tw = static_cast<float>(sprite->texture()->width()),
              th = static_cast<float>(sprite->texture()->height());
        float xs[4] = {p0.x, p0.x + l, p1.x - ri, p1.x};
        float ys[4] = {p0.y, p0.y + bo, p1.y - to, p1.y};
        float us[4] = {uv0.x, uv0.x + b.x / tw, uv1.x - b.z / tw, uv1.x};
        float vs[4] = {uv0.y, uv0.y + b.y / th, uv1.y - b.w / th, uv1.y};
        // Tiled: the centre repeats at the sprite's own size, the edges repeat along their
        // length, the corners stay whole; tiles are laid from the bottom-left corner and the
        // last of a row or column is cut (its picture cut with it).
        float tileW = 0, tileH = 0;
        if (type == Type::Tiled) {
            tileW = (sprite->rect().width - b.x - b.z) * ppu;
            tileH = (sprite->rect().height - b.y - b.w) * ppu;
            TileSizeWithin(xs[2] - xs[1], ys[2] - ys[1], tileW, tileH);
        }
        for (int yi = 0; yi < 3; ++yi)
            for (int xi = 0; xi < 3; ++xi) {
                if (xi == 1 && yi == 1 && !fillCenter) continue;
                if (xs[xi + 1] - xs[xi] <= 0 || ys[yi + 1] - ys[yi] <= 0) continue;
                Tiles(out, {xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]},
                      {us[xi + 1], vs[yi + 1]}, xi == 1 ? tileW : 0, yi == 1 ? tileH : 0);
            }
        return;
    }
    if (type != Type::Filled) {
        Quad(out, p0, p1, uv0, uv1);
        return;
    }
    float f = fillAmount_;
    if (f <= 0) return;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            float w = r.width * f, uw = uv.width * f;
            if (fillOrigin == static_cast<int>(OriginHorizontal::Right))
                Quad(out, {p1.x - w, p0.y}, p1, {uv1.x - uw, uv0.y}, uv1);
            else
                Quad(out, p0, {p0.x + w, p1.y}, uv0, {uv0.x + uw, uv1.y});
            return;
        }
        case FillMethod::Vertical: {
            float h = r.height * f, uh = uv.height * f;
            if (fillOrigin == static_cast<int>(OriginVertical::Top))
                Quad(out, {p0.x, p1.y - h}, p1, {uv0.x, uv1.y - uh}, uv1);
            else
                Quad(out, p0, {p1.x, p0.y + h}, uv0, {uv1.x, uv0.y + uh});
            return;
        }
        case FillMethod::Radial90:
        case FillMethod::Radial180:
        case FillMethod::Radial360:
            break;
    }
    if (f >= 1 && fillMethod == FillMethod::Radial360) {
        Quad(out, p0, p1, uv0, uv1);
        return;
    }
    Vector2 c;
    float inward = 0, total = 360;
    int o = fillOrigin;
    if (fillMethod == FillMethod::Radial90) {
        total = 90;
        static const Vector2 corner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float bisector[4] = {45, -45, -135, 135};
        o = std::clamp(o, 0, 3);
        c = {r.x + r.width * corner[o].x, r.y + r.height * corner[o].y};
        inward = bisector[o];
    } else if (fillMethod == FillMethod::Radial180) {
        total = 180;
        static const Vector2 edge[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float normal[4] = {90, 0, -90, 180};
        o = std::clamp(o, 0, 3);
        c = {r.x + r.width * edge[o].x, r.y + r.height * edge[o].y};
        inward = normal[o];
    } else {
        static const float dir[4] = {-90, 0, 90, 180};
        o = std::clamp(o, 0, 3);
        c = r.center();
        inward = dir[o];
    }
    // A partial sweep starts at one side of the filled sector: the origin direction for a
    // full circle, else the edge of the half or quarter the rotation leaves from.
    float start = total >= 360 ? inward : inward + (fillClockwise ? total / 2 : -total / 2);
    RadialFan(out, r, uv, c, start, total * f, fillClockwise);
}

}  // namespace engine
