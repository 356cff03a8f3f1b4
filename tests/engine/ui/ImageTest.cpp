// Images and the picture resources behind them: fill amounts and fill geometry, native
// size, textures encoded and decoded, sprites and sprite sheets loaded as resources.

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "TestFiles.h"
#include "UiTestSupport.h"
#include "engine/core/Resources.h"
#include "engine/graphics/GraphicsResources.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAtlas.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIDrawItem.h"
#include "engine/ui/UISystem.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class Images : public uitest::UiTest {
protected:
    void SetUp() override {
        Start(1000, 1000);
        canvas = MakeCanvas("Canvas");
        image = Make<Image>(canvas, "Image", {0, 0}, {200, 200});
    }
    float MeshArea() {
        std::vector<UIVertex> v;
        image->GenerateMesh(v);
        EXPECT_EQ(v.size() % 3, 0u);
        float area = 0;
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            Vector2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        return area;
    }
    GameObject* canvas = nullptr;
    Image* image = nullptr;
};

std::shared_ptr<Texture2D> Checker(int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, ((x + y) % 2) ? Color{1, 0, 0, 1} : Color{0, 0, 1, 0.5f});
    return t;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Bytes(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

}  // namespace

TEST_F(Images, FillAmountIsClampedAndShapesTheFilledPart) {
    const float cases[][2] = {{1.5f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {NAN, 0}};
    for (auto& c : cases) {
        image->SetFillAmount(c[0]);
        EXPECT_EQ(image->fillAmount(), c[1]) << c[0];
    }
    image->type = Image::Type::Filled;
    const float full = 200 * 200;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
    };
    // A square turned by a quarter or a half is itself, so radial fills of those
    // amounts cover exactly that share of it, whatever the starting side.
    const Case shapes[] = {{Image::FillMethod::Horizontal, 0, 0.3f}, {Image::FillMethod::Vertical, 1, 0.6f},
                           {Image::FillMethod::Radial360, 0, 0.25f}, {Image::FillMethod::Radial360, 2, 0.5f},
                           {Image::FillMethod::Radial360, 1, 0.75f}, {Image::FillMethod::Radial180, 0, 0.5f},
                           {Image::FillMethod::Radial90, 0, 0.5f},   {Image::FillMethod::Radial90, 3, 1.f}};
    for (const Case& c : shapes) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->SetFillAmount(c.amount);
        EXPECT_NEAR(MeshArea(), full * c.amount, 1) << static_cast<int>(c.method) << " origin " << c.origin;
    }
    image->SetFillAmount(0);
    EXPECT_EQ(MeshArea(), 0);
    // A horizontal fill from the right keeps the right part.
    image->fillMethod = Image::FillMethod::Horizontal;
    image->fillOrigin = 1;
    image->SetFillAmount(0.5f);
    std::vector<UIVertex> v;
    image->GenerateMesh(v);
    for (auto& p : v) EXPECT_GE(p.position.x, -1e-3);
}

TEST_F(Images, NativeSizePreserveAspectAndSlicing) {
    auto tex = Checker(64, 32);
    image->sprite = Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f}, 100, {8, 8, 8, 8});
    image->SetNativeSize();
    auto* rt = static_cast<RectTransform*>(image->transform());
    EXPECT_EQ(rt->rect().size(), (Vector2{64, 32}));
    rt->SetSizeDelta({200, 200});
    image->preserveAspect = true;
    uitest::ExpectRect(image->GetDrawingRect(), -100, -50, 200, 100, "2:1 picture in a square");
    image->type = Image::Type::Sliced;
    std::vector<UIVertex> v;
    image->GenerateMesh(v);
    EXPECT_EQ(v.size(), 9u * 6);
    image->fillCenter = false;
    v.clear();
    image->GenerateMesh(v);
    EXPECT_EQ(v.size(), 8u * 6);
}

TEST(Pictures, TexturesRoundTripThroughPngAndJpegAndBadBytesChangeNothing) {
    Runtime rt(uitest::Options(100, 100));
    auto tex = Checker(5, 3);
    auto png = tex->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 5);
    EXPECT_EQ(back.height(), 3);
    EXPECT_EQ(back.pixels(), tex->pixels()) << "lossless, rows in the same order";
    EXPECT_EQ(back.GetPixel(1, 0), (Color{1, 0, 0, 1}));

    Texture2D solid(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) solid.SetPixel(x, y, {0.2f, 0.6f, 0.4f, 1});
    Texture2D jpg;
    ASSERT_TRUE(jpg.LoadImage(solid.EncodeToJPG(90)));
    Color c = jpg.GetPixel(8, 8);
    EXPECT_NEAR(c.g, 0.6f, 0.05f);

    std::string error;
    EXPECT_FALSE(back.LoadImage(std::string("definitely not a picture"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(back.width(), 5) << "unchanged by bad bytes";
    // A PNG whose header is fine and whose data is not: the decoder gives no reason itself.
    const std::string damagedPng(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08"
        "\x00\x00\x00\x00\x8c\x9a\xc1\x99\x00\x04\x08\x00\x00\x00\x00\x8c\x9a\xc1\x99\x00\x00\x00\x10\x49\x44"
        "\x41\x54\x78\x9c\x63\x60\x70\x68\xf8\x82",
        60);
    error.clear();
    EXPECT_FALSE(back.LoadImage(damagedPng, &error));
    EXPECT_EQ(error, "damaged image data");
}

// A TGA header (the one format without a signature) of the given size, then `data` bytes.
std::string TgaHeader(int width, int height, size_t data) {
    std::string h(18, '\0');
    h[2] = 2;  // uncompressed true colour
    h[12] = static_cast<char>(width & 0xff);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height & 0xff);
    h[15] = static_cast<char>(height >> 8);
    h[16] = 24;
    return h + std::string(data, '\x5a');
}

// A few bytes must not become gigabytes of texture: the header's size is checked first.
TEST(Pictures, ImagesLargerThanTheTextureLimitsAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"20 junk bytes claiming 44544 x 8261", TgaHeader(44544, 8261, 2)},
        {"one side past 16384", TgaHeader(16385, 1, 16)},
        {"the other side past 16384", TgaHeader(1, 16385, 16)},
        {"past the pixel total", TgaHeader(16384, 4097, 16)},
    };
    Texture2D tex(2, 2);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(tex.LoadImage(c.bytes, &error));
        EXPECT_NE(error.find("larger than 16384 per side"), std::string::npos) << error;
        EXPECT_EQ(tex.width(), 2) << "unchanged";
    }
    Texture2D small;
    ASSERT_TRUE(small.LoadImage(TgaHeader(2, 2, 12)));
    EXPECT_EQ(small.width(), 2);
    EXPECT_EQ(small.height(), 2);
}

TEST(Pictures, SpritesAndSheetsLoadAsResources) {
    fs::path res = vesko::test::TempDir("vesko-ui-res");
    auto tex = Checker(64, 64);
    WriteFile(res / "UI/Icons.png", Bytes(tex->EncodeToPNG()));
    WriteFile(res / "UI/Icons.atlas.json",
              R"({"sprites": [{"name": "coin", "rect": [0, 0, 32, 32]},
                              {"name": "gem", "rect": {"x": 32, "y": 0, "width": 32, "height": 32}, "border": [4, 4, 4, 4]}]})");
    WriteFile(res / "UI/Panel.png", Bytes(tex->EncodeToPNG()));
    WriteFile(res / "UI/Panel.sprite.json",
              R"({"name": "Panel", "rect": [0, 0, 64, 64], "border": [10, 10, 10, 10]})");
    WriteFile(res / "UI/Broken.atlas.json",
              R"({"sprites": [{"name": "x", "rect": [0, 0, 500, 500]}], "texture": "UI/Icons"})");
    WriteFile(res / "UI/Junk.png", "not a png");
    {
        RuntimeOptions o = uitest::Options(100, 100);
        o.resourcesDir = res;
        Runtime rt(o);  // the picture kinds are there from the start
        auto atlas = Resources::Load<SpriteAtlas>("UI/Icons");
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->spriteCount(), 2);
        auto gem = atlas->GetSprite("gem");
        ASSERT_TRUE(gem);
        EXPECT_EQ(gem->name, "gem(Clone)");
        EXPECT_EQ(gem->rect(), (Rect{32, 0, 32, 32}));
        EXPECT_EQ(gem->border(), (Vector4{4, 4, 4, 4}));
        EXPECT_EQ(gem->texture(), Resources::Load<Texture2D>("UI/Icons")) << "one texture, shared";
        EXPECT_EQ(atlas->GetSprite("missing"), nullptr);

        auto whole = Resources::Load<Sprite>("UI/Icons");
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->rect(), (Rect{0, 0, 64, 64}));
        auto panel = Resources::Load<Sprite>("UI/Panel");
        EXPECT_EQ(panel->border(), (Vector4{10, 10, 10, 10}));
        EXPECT_EQ(Resources::Load<Sprite>("UI/Nothing"), nullptr);

        try {
            Resources::Load<SpriteAtlas>("UI/Broken");
            ADD_FAILURE() << "a sprite outside its texture loads";
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find("Broken.atlas.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("outside"), std::string::npos) << e.what();
        }
        EXPECT_THROW(Resources::Load<Texture2D>("UI/Junk"), ResourceError);
    }
    fs::remove_all(res);
}

namespace {
// One quad of a mesh: its corners and the picture corners they show.
struct TileQuad {
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

// The quads of the draw list's mesh for `image`, in the order they are drawn.
std::vector<TileQuad> DrawnQuads(Image* image) {
    std::vector<TileQuad> quads;
    for (const UIDrawItem& item : UISystem::Get().BuildDrawList()) {
        if (item.graphic != image) continue;
        std::vector<UIVertex> v;
        image->GenerateMesh(v);
        EXPECT_EQ(v.size() % 6, 0u);
        for (size_t i = 0; i + 5 < v.size(); i += 6)
            quads.push_back({v[i].position.x, v[i].position.y, v[i + 2].position.x, v[i + 2].position.y,
                             v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
    }
    return quads;
}

void ExpectQuads(const std::vector<TileQuad>& got, const std::vector<TileQuad>& want,
                 const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const float g[8] = {got[i].x0, got[i].y0, got[i].x1, got[i].y1,
                            got[i].u0, got[i].v0, got[i].u1, got[i].v1};
        const float w[8] = {want[i].x0, want[i].y0, want[i].x1, want[i].y1,
                            want[i].u0, want[i].v0, want[i].u1, want[i].v1};
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(g[k], w[k], 1e-4f) << what << ", quad " << i << ", value " << k;
    }
}
}  // namespace

// A tiled image repeats its sprite at the sprite's own size from the bottom-left corner,
// the last row and column cut short along with their picture; a bordered sprite keeps its
// corners whole, repeats its edges along their length and its centre both ways.
TEST_F(Images, TiledImageIsDrawnAsTilesOfTheSpriteSize) {
    auto tex = Checker(64, 32);
    image->type = Image::Type::Tiled;

    // No border, 1 canvas unit per pixel: 64 × 32 tiles over the 200 × 200 rectangle at
    // -100…100. Columns at -100, -36, 28 and a last one 92…100 (8 of 64: u to 0.125);
    // rows every 32 from -100 and a last one 92…100 (8 of 32: v to 0.25).
    image->sprite = Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f}, 100);
    std::vector<TileQuad> plain;
    const float rows[][3] = {{-100, -68, 1}, {-68, -36, 1}, {-36, -4, 1},    {-4, 28, 1},
                             {28, 60, 1},    {60, 92, 1},   {92, 100, 0.25f}};
    const float cols[][3] = {{-100, -36, 1}, {-36, 28, 1}, {28, 92, 1}, {92, 100, 0.125f}};
    for (auto& r : rows)
        for (auto& c : cols) plain.push_back({c[0], r[0], c[1], r[1], 0, 0, c[2], r[2]});
    ExpectQuads(DrawnQuads(image), plain, "plain sprite");

    // Border 8 all round on the same sprite in a 100 × 60 rectangle: corners 8 × 8; the
    // centre -42…42 × -22…22 in 48 × 16 tiles (u 0.125…0.875, v 0.25…0.75): columns
    // -42…6 and 6…42 (36 of 48: u to 0.6875), rows -22…-6, -6…10, 10…22 (12 of 16: v to 0.625).
    static_cast<RectTransform*>(image->transform())->SetSizeDelta({100, 60});
    image->sprite = Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f}, 100, {8, 8, 8, 8});
    const float xs[][4] = {
        {-50, -42, 0, 0.125f}, {-42, 6, 0.125f, 0.875f}, {6, 42, 0.125f, 0.6875f}, {42, 50, 0.875f, 1}};
    const float ys[][4] = {{-30, -22, 0, 0.25f},
                           {-22, -6, 0.25f, 0.75f},
                           {-6, 10, 0.25f, 0.75f},
                           {10, 22, 0.25f, 0.625f},
                           {22, 30, 0.75f, 1}};
    // Drawn by band: bottom row (corner, edge tiles, corner), the middle rows, the top row.
    const int xBands[3][2] = {{0, 1}, {1, 3}, {3, 4}};
    const int yBands[3][2] = {{0, 1}, {1, 4}, {4, 5}};
    std::vector<TileQuad> bordered, hollow;
    for (auto& yb : yBands)
        for (auto& xb : xBands)
            for (int y = yb[0]; y < yb[1]; ++y)
                for (int x = xb[0]; x < xb[1]; ++x) {
                    TileQuad q{xs[x][0], ys[y][0], xs[x][1], ys[y][1],
                               xs[x][2], ys[y][2], xs[x][3], ys[y][3]};
                    bordered.push_back(q);
                    if (!(&xb == &xBands[1] && &yb == &yBands[1])) hollow.push_back(q);
                }
    ASSERT_EQ(bordered.size(), 20u);
    ExpectQuads(DrawnQuads(image), bordered, "bordered sprite");
    image->fillCenter = false;
    ExpectQuads(DrawnQuads(image), hollow, "bordered sprite without its centre");

    // A tile far smaller than the rectangle does not make an unbounded mesh.
    image->fillCenter = true;
    image->sprite = Sprite::Create(Checker(1, 1), {0, 0, 1, 1}, {0.5f, 0.5f}, 10000);
    static_cast<RectTransform*>(image->transform())->SetSizeDelta({1000, 1000});
    std::vector<TileQuad> many = DrawnQuads(image);
    EXPECT_LE(many.size(), 16384u);
    ASSERT_FALSE(many.empty());
    EXPECT_NEAR(many.front().x0, -500, 1e-3f);
    EXPECT_NEAR(many.front().y0, -500, 1e-3f);
    EXPECT_NEAR(many.back().x1, 500, 1e-3f);
    EXPECT_NEAR(many.back().y1, 500, 1e-3f);
    EXPECT_NEAR(MeshArea(), 1000 * 1000, 1000) << "the tiles cover the rectangle (a float sum of many)";
}
