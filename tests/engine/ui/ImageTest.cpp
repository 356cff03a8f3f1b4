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
    EXPECT_EQ(error.rfind("damaged image data: ", 0), 0u) << error;
}

std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::string BigEndian(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

// The signature and the first chunk of a PNG of the given size (its checksum is not
// checked before the size is), then a few bytes of junk.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    return FromHex("89504e470d0a1a0a0000000d49484452") + BigEndian(width, 4) + BigEndian(height, 4) +
           FromHex("0806000000") + std::string(8, '\x5a');
}

// The start of a baseline JPEG of the given size, up to its first scan's header: enough
// for the size to be read, nothing to decode.
std::string JpegHeader(std::uint16_t width, std::uint16_t height) {
    return FromHex("ffd8ffc0000b08") + BigEndian(height, 2) + BigEndian(width, 2) +
           FromHex("01011100ffda0008010100003f00");
}

// A TGA header (a format without a signature) of the given size, then `data` bytes.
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
        {"33 PNG bytes claiming 44544 x 8261", PngHeader(44544, 8261)},
        {"a PNG side past 16384", PngHeader(16385, 1)},
        {"the other PNG side past 16384", PngHeader(1, 16385)},
        {"a PNG past the pixel total", PngHeader(16384, 4097)},
        {"a PNG side past 2^31", PngHeader(0x80000001u, 1)},
        {"a JPEG side past 16384", JpegHeader(16385, 1)},
        {"a JPEG past the pixel total", JpegHeader(16384, 4097)},
        {"a JPEG of 65500 x 65500", JpegHeader(65500, 65500)},
    };
    Texture2D tex(2, 2);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(tex.LoadImage(c.bytes, &error));
        EXPECT_NE(error.find("larger than 16384 per side"), std::string::npos) << error;
        EXPECT_EQ(tex.width(), 2) << "unchanged";
    }
    // The same headers within the limits get as far as the pixel data.
    for (const std::string& header : {PngHeader(16384, 4096), JpegHeader(16384, 4096)}) {
        std::string error;
        EXPECT_FALSE(tex.LoadImage(header, &error));
        EXPECT_EQ(error.rfind("damaged image data: ", 0), 0u) << error;
    }
}

// Only PNG and JPEG are read: other formats, and damaged or cut-off files of those two,
// are refused with a reason, and the texture keeps what it had.
TEST(Pictures, HostileAndDamagedImagesAreRefusedWithAReason) {
    Texture2D source(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) source.SetPixel(x, y, {x / 24.f, y / 16.f, 0.5f, 1});
    std::string png = Bytes(source.EncodeToPNG()), jpeg = Bytes(source.EncodeToJPG(90));
    ASSERT_GT(png.size(), 60u);
    ASSERT_GT(jpeg.size(), 300u);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        // 17 bytes of 16-bit PNM overran the old decoder's buffer.
        {"16-bit PNM", std::string("P6\n8 8\n65535\n\xff\xff\xff\xff", 17), "unsupported image format"},
        // 21 bytes of TGA decoded to a picture of a quarter of a gigabyte.
        {"21-byte TGA of 8192 x 8192", TgaHeader(8192, 8192, 3), "unsupported image format"},
        {"BMP", FromHex("424d460000000000000036000000280000000200000002000000010018"),
         "unsupported image format"},
        {"GIF", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13), "unsupported image format"},
        {"a PNG signature alone", png.substr(0, 8), "damaged image data: "},
        {"PNG cut in its pixel data", png.substr(0, png.size() - 30), "damaged image data: "},
        {"PNG with a damaged header checksum", png.substr(0, 29) + '\x00' + png.substr(30),
         "damaged image data: "},
        {"JPEG cut after its header", jpeg.substr(0, 20), "damaged image data: "},
        {"JPEG cut in its pixel data", jpeg.substr(0, jpeg.size() / 2), "damaged image data: Premature end"},
    };
    Texture2D tex(3, 5);
    tex.SetPixel(1, 1, Color{1, 0, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(tex.LoadImage(c.bytes, &error));
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(tex.width(), 3);
        EXPECT_EQ(tex.GetPixel(1, 1), (Color{1, 0, 0, 1})) << "unchanged";
    }
    // The whole files decode: what was refused was the damage.
    ASSERT_TRUE(tex.LoadImage(png));
    EXPECT_EQ(tex.pixels(), source.pixels());
    ASSERT_TRUE(tex.LoadImage(jpeg));
    EXPECT_EQ(tex.width(), 24);
    EXPECT_NEAR(tex.GetPixel(12, 8).r, 0.5f, 0.05f);
}

// A picture resource reads its file's header when it loads and its pixels when they are
// first needed. Damage the header shows fails the load, naming the file; damage found
// only in the pixel data leaves a picture of the header's size that reads clear, said
// once in the log, naming the file.
TEST(Pictures, PictureFilesDecodeOnFirstUseAndDamageInTheirDataIsLoggedOnce) {
    Texture2D source(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) source.SetPixel(x, y, {x / 24.f, y / 16.f, 0.5f, 1});
    const std::string png = Bytes(source.EncodeToPNG()), jpeg = Bytes(source.EncodeToJPG(90));
    Texture2D decodedJpeg;
    ASSERT_TRUE(decodedJpeg.LoadImage(jpeg));
    // Halfway into the coded pixels, past every table the header holds.
    const size_t scan = jpeg.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        const char* loadError;                    // null: the header is sound and the load succeeds
        const std::vector<std::uint8_t>* pixels;  // null: damaged data, read as clear
    } cases[] = {
        {"Good", png, nullptr, &source.pixels()},
        {"GoodJpeg", jpeg, nullptr, &decodedJpeg.pixels()},
        {"CutPng", png.substr(0, png.size() - 30), nullptr, nullptr},
        {"CutJpeg", jpeg.substr(0, (scan + jpeg.size()) / 2), nullptr, nullptr},
        {"SignatureOnly", png.substr(0, 8), "damaged image data: ", nullptr},
        {"BadHeaderChecksum", png.substr(0, 29) + '\x00' + png.substr(30), "damaged image data: ", nullptr},
        {"JpegHeaderCut", jpeg.substr(0, 20), "damaged image data: ", nullptr},
        {"Gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13), "unsupported image format", nullptr},
    };
    fs::path res = vesko::test::TempDir("vesko-ui-lazy");
    for (const Case& c : cases) WriteFile(res / "UI" / (std::string(c.name) + ".png"), c.bytes);
    {
        RuntimeOptions o = uitest::Options(100, 100);
        o.resourcesDir = res;
        Runtime rt(o);
        LogCapture log(rt.log());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string file = (res / "UI" / (std::string(c.name) + ".png")).string();
            if (c.loadError) {
                try {
                    Resources::Load<Sprite>(std::string("UI/") + c.name);
                    ADD_FAILURE() << "loaded";
                } catch (const ResourceError& e) {
                    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
                    EXPECT_NE(std::string(e.what()).find(c.loadError), std::string::npos) << e.what();
                }
                continue;
            }
            auto sprite = Resources::Load<Sprite>(std::string("UI/") + c.name);
            ASSERT_TRUE(sprite);
            const auto& tex = sprite->texture();
            EXPECT_FALSE(tex->isDecoded()) << "nothing has asked for the pixels yet";
            EXPECT_EQ(sprite->rect(), (Rect{0, 0, 24, 16})) << "the size is the header's";
            std::string error;
            EXPECT_EQ(tex->LoadPixelData(&error), c.pixels != nullptr) << error;
            EXPECT_TRUE(tex->isDecoded());
            EXPECT_EQ(tex->width(), 24);
            ASSERT_EQ(tex->pixels().size(), 24u * 16 * 4);
            if (c.pixels) {
                EXPECT_EQ(tex->pixels(), *c.pixels);
                EXPECT_EQ(log.Count(file), 0);
                continue;
            }
            EXPECT_NE(error.find(file), std::string::npos) << error;
            EXPECT_NE(error.find("damaged image data: "), std::string::npos) << error;
            EXPECT_EQ(tex->pixels(), std::vector<std::uint8_t>(24 * 16 * 4, 0)) << "clear";
            EXPECT_EQ(tex->GetPixel(3, 3), Color::clear());
            EXPECT_FALSE(tex->LoadPixelData()) << "asked again: still damaged";
            EXPECT_EQ(log.Count(file), 1) << "said once";
        }
    }
    fs::remove_all(res);
}

// Every PNG kind becomes 8-bit RGBA: grey spread over red, green and blue, 16-bit
// channels keeping their high byte, palettes and transparent colours made alpha.
TEST(Pictures, PngKindsDecodeToRgba) {
    struct Case {
        const char* name;
        const char* hex;
        std::vector<std::uint8_t> topRow;
    } cases[] = {
        {"2-bit grey",
         "89504e470d0a1a0a0000000d4948445200000003000000010200000000743b53c90000000a49444154789c63900100001e0"
         "01de6"
         "b04b560000000049454e44ae426082",
         {0, 0, 0, 255, 85, 85, 85, 255, 255, 255, 255, 255}},
        {"16-bit grey",
         "89504e470d0a1a0a0000000d494844520000000200000001100000000081d9fc150000000d49444154789c6310faff8f110"
         "00547"
         "0211ac87729f0000000049454e44ae426082",
         {0x12, 0x12, 0x12, 255, 0xfe, 0xfe, 0xfe, 255}},
        {"16-bit grey and alpha",
         "89504e470d0a1a0a0000000d4948445200000001000000011004000000e58cd0410000000d49444154789c63587db69e010"
         "00616"
         "01f85a43f61c0000000049454e44ae426082",
         {0xab, 0xab, 0xab, 0x7f}},
        {"RGB with a transparent colour",
         "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000674524e53000100020003c94ba"
         "bf500"
         "00000f49444154789c63606462fef5fb0f00060302f84e96adb60000000049454e44ae426082",
         {1, 2, 3, 0, 250, 251, 252, 255}},
        {"2-bit palette with alpha",
         "89504e470d0a1a0a0000000d4948445200000003000000010203000000668efc2700000009504c5445ff000000ff000000f"
         "f2d4a"
         "cd8a0000000274524e5300809b2b4e180000000a49444154789c63980000009200911222fb7b0000000049454e44ae42608"
         "2",
         {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D tex;
        std::string error;
        ASSERT_TRUE(tex.LoadImage(FromHex(c.hex), &error)) << error;
        ASSERT_EQ(tex.height(), 1);
        EXPECT_EQ(tex.pixels(), c.topRow);
    }
}

// Grey and CMYK JPEGs become RGBA too; CMYK as Adobe stores it, inverted, with its
// ink taken off white.
TEST(Pictures, JpegKindsDecodeToRgba) {
    struct Case {
        const char* name;
        std::string hex;
        int size;
        std::uint8_t top[3], bottom[3];  // left column, RGB
    } cases[] = {
        {"grey",
         "ffd8ffe000104a46494600010100000100010000ffdb00430006040506050406060506070706080a100a0a09090a140e0f0"
         "c"
         "1017141818171416161a1d251f1a1b231c1616202c20232627292a29191f2d302d283025282928ffc0000b0800080008010"
         "1"
         "1100ffc4001f0000010501010101010100000000000000000102030405060708090a0bffc400b5100002010303020403050"
         "5"
         "04040000017d01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191"
         "a"
         "25262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868"
         "7"
         "88898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e"
         "2"
         "e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffda0008010100003f00f32f0ff843eefeeff4afffd9",
         8,
         {1, 1, 1},
         {92, 92, 92}},
        {"CMYK: magenta over half-black",
         "ffd8ffee000e41646f626500640000000000ffdb00430002010101010102010101020202020204030202020205040403040"
         "6"
         "0506060605060606070908060709070606080b08090a0a0a0a0a06080b0c0b0a0c090a0a0affc0001408000800080443110"
         "0"
         "4d11005911004b1100ffc4001f0000010501010101010100000000000000000102030405060708090a0bffc400b51000020"
         "1"
         "0303020403050504040000017d01020300041105122131410613516107227114328191a1082342b1c11552d1f0243362728"
         "2"
         "090a161718191a25262728292a3435363738393a434445464748494a535455565758595a636465666768696a73747576777"
         "8"
         "797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d"
         "5"
         "d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffda000e0443004d0059004b00003f00fdfca6ff00c40c7ff"
         "5"
         "945ffcc27ffdfaafdfcafbfbfe1f99ff0056bbff0097b7ff007157ffd9",
         8,
         {255, 0, 255},
         {128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D tex;
        std::string error;
        ASSERT_TRUE(tex.LoadImage(FromHex(c.hex), &error)) << error;
        ASSERT_EQ(tex.width(), c.size);
        ASSERT_EQ(tex.height(), c.size);
        const std::uint8_t* top = &tex.pixels()[static_cast<size_t>(c.size - 1) * c.size * 4];
        const std::uint8_t* bottom = tex.pixels().data();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(top[i], c.top[i], 3) << "channel " << i;
            EXPECT_NEAR(bottom[i], c.bottom[i], 3) << "channel " << i;
        }
        EXPECT_EQ(top[3], 255);
    }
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
