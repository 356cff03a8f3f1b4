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
