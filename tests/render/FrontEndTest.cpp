// The desktop front end under a private Xvfb with Mesa: what the OpenGL driver draws
// (checked pixel by pixel), input from window events, pause and quit, audio fallback and
// the game's screenshot flags.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "XvfbDisplay.h"
#include "engine/audio/AudioMixer.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/desktop/DesktopFrontEnd.h"
#include "engine/desktop/DesktopWindow.h"
#include "engine/graphics/Texture2D.h"
#include "engine/render/GLRenderDriver.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/bot/AutoPlay.h"
#include "game/round/PlayerControl.h"

using namespace engine;

namespace {

const std::filesystem::path kDemoResources =
    std::filesystem::path(VESKO_SOURCE_DIR) / "tests/render/resources";

// Drags its object over the ground (y = 0) under the pointer, as the game's player does.
class DragMover : public Behaviour {
    VESKO_TYPE(DragMover, Behaviour)
public:
    static void Reflect(TypeBuilder<DragMover>&) {}
    // Keeps nothing between frames: the pointer's earlier place is worked out from this frame's
    // delta, both places are projected on the ground, and the object moves by the difference. It
    // therefore stays at the same distance from the finger, wherever it was grabbed.
    void Update() override {
        if (Input::GetMouseButtonDown(0)) firstDown = Input::mousePosition();
        if (!Input::GetMouseButton(0)) return;
        Camera* cam = Camera::main();
        Vector3 now = Input::mousePosition();
        Vector3 before = now - Vector3(Runtime::Current().input().pointerDelta());
        transform()->Translate(Ground(cam, now) - Ground(cam, before));
    }
    static Vector3 Ground(Camera* cam, Vector3 screen) {
        Ray r = cam->ScreenPointToRay(screen);
        // Solves origin.y + t * direction.y = 0. From a height of 10 with direction.y at -0.5, t
        // is 20. The ray must not run level with the ground, as that would divide by zero.
        float t = -r.origin.y / r.direction.y;
        return r.origin + r.direction * t;
    }
    // Negative until a press is seen. Each new press overwrites it, so a test has to read it
    // before pressing again.
    Vector3 firstDown{-1, -1, -1};
};
VESKO_REGISTER(DragMover);

// Records pause and quit, and stores a key on quit.
class PauseProbe : public Behaviour {
    VESKO_TYPE(PauseProbe, Behaviour)
public:
    static void Reflect(TypeBuilder<PauseProbe>&) {}
    void OnApplicationPause(bool p) override { (p ? pauses : resumes)++; }
    void OnApplicationQuit() override {
        ++quits;
        // A value the quit test looks for in a second runtime on the same data folder.
        PlayerPrefs::SetInt("QuitSeen", 7);
    }
    int pauses = 0, resumes = 0, quits = 0;
};
VESKO_REGISTER(PauseProbe);

// Allows four steps of an 8-bit channel for rounding, and leaves alpha out of the comparison.
bool Near(Color a, Color b, float tol = 4.0f / 255) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// The plain mean of the channels, without the weights of the eye: pure green gives 0.33, and the
// loading bar's fill (255, 200, 60) gives 0.67.
float Brightness(Color c) {
    return (c.r + c.g + c.b) / 3;
}

class FrontEndTest : public ::testing::Test {
protected:
    // One X server serves the whole suite, as each test only needs a display to open its window
    // on.
    static void SetUpTestSuite() { xvfb_ = new vesko::test::XvfbDisplay(); }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so without a display each test
    // reports the server's error and not a failed window.
    void SetUp() override { ASSERT_TRUE(xvfb_->error().empty()) << xvfb_->error(); }

    static DesktopOptions Options() {
        DesktopOptions o;
        o.audio = false;
        o.vsync = false;
        // Each frame counts as 1/60 s however long it really took, so the tests can measure time
        // in frames.
        o.fixedDt = 1.0 / 60;
        return o;
    }
    static vesko::test::XvfbDisplay* xvfb_;
};
vesko::test::XvfbDisplay* FrontEndTest::xvfb_ = nullptr;

TEST_F(FrontEndTest, SplashBarAndChineseLabelAreDrawn) {
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = std::filesystem::path(VESKO_SOURCE_DIR) / "resources";
    Runtime rt(opts);
    // Declared after the runtime it is built on, so it is destroyed first. The tests below keep
    // the same order.
    DesktopFrontEnd fe(rt, Options());
    // The default window size. The pixel positions used throughout these tests rest on it.
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    rt.scenes().Request(0, LoadSceneMode::Single, false);
    Image* bar = nullptr;
    // Up to two seconds for the bar to reach 0.3. The object is looked up each frame, because it
    // does not exist until the scene is there.
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(fe.Frame());
        if (GameObject* go = GameObject::Find("LoadingBar")) bar = go->GetComponent<Image>();
        if (bar && bar->fillAmount() >= 0.3f) break;
    }
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->fillAmount(), 0.3f);
    // The fill has to end well short of 0.97 of the width, where the empty part of the bar is
    // probed below.
    ASSERT_LT(bar->fillAmount(), 0.9f);
    auto shot = fe.Capture();
    ASSERT_EQ(shot->width(), 540);
    ASSERT_EQ(shot->height(), 960);

    Rect r = bar->rectTransform()->WorldRect();
    float y = r.center().y;
    Color fill{1, 200 / 255.f, 60 / 255.f, 1};  // #FFC83C
    // Two probes, near each end of the filled part. At a fill of 0.3 they lie at 0.1 and 0.27 of
    // the bar's width, both on its middle row.
    EXPECT_TRUE(Near(shot->GetPixel(static_cast<int>(r.x + r.width * 0.1f), static_cast<int>(y)), fill));
    EXPECT_TRUE(
        Near(shot->GetPixel(static_cast<int>(r.x + r.width * bar->fillAmount() * 0.9f), static_cast<int>(y)),
             fill));
    // Past the fill: the dark bar back over the background, not the fill.
    Color back = shot->GetPixel(static_cast<int>(r.x + r.width * 0.97f), static_cast<int>(y));
    // Both checks are needed: the first tells that the fill stops, the second that what lies
    // behind it is dark and not just another bright colour.
    EXPECT_FALSE(Near(back, fill));
    EXPECT_LT(Brightness(back), 0.2f);

    // "加载中..." in white over the dark background: its glyphs leave bright pixels in the
    // label's rectangle; the same area of plain background has none.
    Rect label = GameObject::Find("LoadingText")->GetComponent<RectTransform>()->WorldRect();
    int bright = 0, brightElsewhere = 0;
    for (int py = static_cast<int>(label.y); py < static_cast<int>(label.yMax()); ++py)
        for (int px = static_cast<int>(label.x); px < static_cast<int>(label.xMax()); ++px) {
            // The limit of 0.7 lets near-white through but not the bar's fill, whose brightness is
            // 0.67.
            if (Brightness(shot->GetPixel(px, py)) > 0.7f) ++bright;
            // The same columns 300 rows higher serve as the control: a bright background would be
            // counted here as well.
            if (Brightness(shot->GetPixel(px, py + 300)) > 0.7f) ++brightElsewhere;
        }
    EXPECT_GT(bright, 150);
    EXPECT_EQ(brightElsewhere, 0);
}

TEST_F(FrontEndTest, CameraClearsToItsColourAndDrawsLitMeshes) {
    auto dir = vesko::test::TempDir("render-clear");
    // The only scene in the list, so index 0 requested below is the box.
    vesko::test::WriteFile(dir / "ProjectSettings.json", R"({"scenes": ["Box"]})");
    vesko::test::WriteFile(dir / "Scenes/Box.json", R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "transform": {"localPosition": [0, 0, -5]},
       "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": "#336699FF"}}]},
      {"name": "Sun", "transform": {"localEulerAngles": [30, 0, 0]}, "components": [{"type": "Light"}]},
      {"name": "Box", "components": [{"type": "MeshFilter", "fields": {"mesh": "Cube"}},
                                     {"type": "MeshRenderer", "fields": {"color": "#FF0000FF"}}]}]})");
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = dir;
    Runtime rt(opts);
    DesktopFrontEnd fe(rt, Options());
    rt.scenes().Request(0, LoadSceneMode::Single, false);
    ASSERT_TRUE(fe.Frame());
    ASSERT_TRUE(fe.Frame());
    auto shot = fe.Capture();
    // Two opposite corners, far from the box in the middle, so the clear has to have covered the
    // whole window.
    EXPECT_TRUE(Near(shot->GetPixel(5, 5), {0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1}));
    EXPECT_TRUE(Near(shot->GetPixel(535, 955), {0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1}));
    // The box is shaded by the light, so its red is compared with limits and not with the exact
    // colour of the material.
    Color centre = shot->GetPixel(270, 480);
    EXPECT_GT(centre.r, 0.5f);
    EXPECT_LT(centre.g, 0.3f);
    EXPECT_LT(centre.b, 0.3f);
    std::filesystem::remove_all(dir);
}

TEST_F(FrontEndTest, HoleShowsWhatFallsThroughTheGround) {
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = kDemoResources;
    Runtime rt(opts);
    DesktopFrontEnd fe(rt, Options());
    rt.scenes().Request(0, LoadSceneMode::Single, false);
    ASSERT_TRUE(fe.Frame());
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    // Around the hole, half way out to its rim: mostly its dark inside (an item falling
    // through may cover a point or two); out on the track: the green ground.
    Vector3 p = player->transform()->position();
    auto shot = fe.Capture();
    // Finds the pixel that shows a point of the world. The points have to be taken from the frame
    // that was captured, since after another one the objects and the camera may have moved.
    auto at = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return shot->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    int dark = 0;
    // Twelve points, 30 degrees apart, on a circle of radius 0.8. For i = 3 the angle is 90
    // degrees and the point lies 0.8 along z from the player. Half of them dark is enough.
    for (int i = 0; i < 12; ++i) {
        float a = i * 3.14159265f / 6;
        if (Brightness(at(p + Vector3{std::cos(a), 0, std::sin(a)} * 0.8f)) < 0.3f) ++dark;
    }
    EXPECT_GE(dark, 6) << "the ground is cut away over the hole";
    // One point on each side, so that the hole is shown to have an edge and the ground is not
    // missing as a whole.
    for (float dx : {-3.5f, 3.5f}) {
        Color ground = at(p + Vector3{dx, 0, -1.5f});
        EXPECT_GT(ground.g, 0.6f) << "the green ground next to the hole";
        EXPECT_GT(ground.g, ground.r + 0.1f);
    }
    // A sunk item inside the hole, under the ground's level, still shows through it.
    GameObject* sunk = nullptr;
    // Any object below the ground's level will do; with several the last one is kept.
    for (GameObject* go : rt.world().objects())
        if (go->name == "Falling" && go->transform()->position().y < 0) sunk = go;
    ASSERT_NE(sunk, nullptr);
    Vector3 s = cam->WorldToScreenPoint(sunk->transform()->position() + Vector3{0, 0.3f, 0});
    // The limit lies above the 0.3 under which a point counted as dark before, so the dark inside
    // of the hole alone cannot pass.
    EXPECT_GT(Brightness(shot->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y))), 0.35f);
}

// Window events pushed into SDL's queue take the same path as a real mouse.
void PushMouse(Uint32 window, Uint32 type, int x, int y) {
    // Zeroed first, as only the fields that matter are set. The event is a union, so just the
    // member that belongs to the type is filled in.
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        // A type other than a press or a motion is taken for a release.
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    // SDL copies the event into its queue, so the local one may end here. Nothing happens until
    // the next frame reads the queue.
    SDL_PushEvent(&e);
}

TEST_F(FrontEndTest, DragInTheWindowMovesThePlayer) {
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = kDemoResources;
    Runtime rt(opts);
    DesktopFrontEnd fe(rt, Options());
    rt.scenes().Request(0, LoadSceneMode::Single, false);
    ASSERT_TRUE(fe.Frame());
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    // Added only after the first frame, because the player comes with the scene.
    auto* mover = player->AddComponent<DragMover>();
    Vector3 start = player->transform()->position();
    Uint32 id = fe.window().id();
    PushMouse(id, SDL_MOUSEBUTTONDOWN, 270, 700);
    ASSERT_TRUE(fe.Frame());
    // Window rows run top down, screen rows bottom up.
    EXPECT_NEAR(mover->firstDown.x, 270, 0.01);
    // Row 700 from the top is row 960 - 1 - 700 = 259 from the bottom.
    EXPECT_NEAR(mover->firstDown.y, 960 - 1 - 700, 0.01);
    // Each frame goes 10 pixels right and 15 up. The last move ends at (370, 550), where the
    // button is then released, so the release adds no movement.
    for (int i = 1; i <= 10; ++i) {
        PushMouse(id, SDL_MOUSEMOTION, 270 + 10 * i, 700 - 15 * i);
        ASSERT_TRUE(fe.Frame());
    }
    PushMouse(id, SDL_MOUSEBUTTONUP, 370, 550);
    ASSERT_TRUE(fe.Frame());
    Vector3 end = player->transform()->position();
    EXPECT_GT(end.x - start.x, 0.5f) << "dragged right";
    EXPECT_GT(end.z - start.z, 0.5f) << "dragged up the screen, away from the camera";
    // Both points of a drag lie at y = 0, so their difference has no height beyond rounding.
    EXPECT_NEAR(end.y, start.y, 1e-3);
    // Released: further motion moves nothing.
    PushMouse(id, SDL_MOUSEMOTION, 100, 100);
    ASSERT_TRUE(fe.Frame());
    // Compared exactly: with the button up the mover returns before it translates anything.
    EXPECT_EQ(player->transform()->position(), end);
}

TEST_F(FrontEndTest, DragInTheWindowMovesTheGamesPlayer) {
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = std::filesystem::path(VESKO_SOURCE_DIR) / "resources";
    Runtime rt(opts);
    DesktopFrontEnd fe(rt, Options());
    AutoPlay::Install(true, false);  // the level starts as the start control would start it
    rt.scenes().Request(0, LoadSceneMode::Single, false);
    GameObject* player = nullptr;
    // Up to ten seconds until the level runs. The player is looked up anew each frame, so that a
    // pointer from an earlier scene is not kept.
    for (int i = 0; i < 600 && !(player && PlayerControl::isMove()); ++i) {
        ASSERT_TRUE(fe.Frame());
        player = GameObject::Find("Player");
    }
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(PlayerControl::isMove());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(fe.Frame());
    // Taken before the press, so that the distance below covers the whole drag.
    Vector3 start = player->transform()->position();
    Uint32 id = fe.window().id();
    PushMouse(id, SDL_MOUSEBUTTONDOWN, 270, 600);
    ASSERT_TRUE(fe.Frame());
    // Thirty steps of 4 right and 6 up, from (270, 600) to (390, 420), the place of the release at
    // the end.
    for (int i = 1; i <= 30; ++i) {
        PushMouse(id, SDL_MOUSEMOTION, 270 + 4 * i, 600 - 6 * i);
        ASSERT_TRUE(fe.Frame());
    }
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(fe.Frame());  // still held: keeps going
    Vector3 moved = player->transform()->position();
    EXPECT_GT(Vector3::Distance(moved, start), 0.5f);
    // On screen the player went the way of the drag: right and up.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // Both places are projected through the camera as it stands now. Had the start been projected
    // before the drag, a camera that follows the player could hide the movement.
    Vector3 a = cam->WorldToScreenPoint(start), b = cam->WorldToScreenPoint(moved);
    EXPECT_GT(b.x - a.x, 10) << "dragged to the right";
    EXPECT_GT(b.y - a.y, 10) << "dragged up";
    PushMouse(id, SDL_MOUSEBUTTONUP, 390, 420);
    ASSERT_TRUE(fe.Frame());
}

TEST_F(FrontEndTest, FocusPausesAndClosingQuitsWithPrefsSaved) {
    // The folder outlives the first runtime. The inner block ends that runtime before a second one
    // opens the same store, so the value read at the end must have come from disk.
    auto data = vesko::test::TempDir("render-quit");
    {
        auto opts = vesko::test::QuietOptions(data);
        opts.resourcesDir = kDemoResources;
        Runtime rt(opts);
        DesktopFrontEnd fe(rt, Options());
        auto* probe = GameObject::Create("probe")->AddComponent<PauseProbe>();
        ASSERT_TRUE(fe.Frame());
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = fe.window().id();
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
        // A pushed event takes effect in the next frame, so one is run after each push before
        // anything is checked.
        ASSERT_TRUE(fe.Frame());
        EXPECT_EQ(probe->pauses, 1);
        EXPECT_TRUE(rt.paused());
        // The same event is sent again with only its kind changed; the window's id stays as it was
        // set.
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
        ASSERT_TRUE(fe.Frame());
        EXPECT_EQ(probe->resumes, 1);
        EXPECT_FALSE(rt.paused());
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
        // A quit request makes Frame answer false, which is the caller's sign to stop the loop and
        // call Finish.
        EXPECT_FALSE(fe.Frame());
        fe.Finish();
        // Exactly one: the quit event and Finish together must not deliver it twice.
        EXPECT_EQ(probe->quits, 1);
    }
    auto opts = vesko::test::QuietOptions(data);
    Runtime again(opts);
    EXPECT_EQ(PlayerPrefs::GetInt("QuitSeen"), 7);
    std::filesystem::remove_all(data);
}

TEST_F(FrontEndTest, NoAudioDeviceFallsBackToTheNullBackEndWithOneLine) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the pointer from getenv may no longer hold once setenv changes the variable.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        auto opts = vesko::test::QuietOptions();
        opts.resourcesDir = kDemoResources;
        Runtime rt(opts);
        // In place before the front end is made, since the line about the audio is written while
        // it starts.
        LogCapture log(rt.log());
        auto o = Options();
        o.audio = true;
        DesktopFrontEnd fe(rt, o);
        EXPECT_STREQ(fe.audioBackend(), "null");
        EXPECT_EQ(log.Count("Audio: "), 1);
        ASSERT_TRUE(fe.Frame());
    }
    // The environment belongs to the whole process, so later tests would inherit the bad driver. A
    // variable that was not set is removed again, as an empty one is not the same thing.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Without a sound card or server the fallback is the one line: no driver writes its own
// errors to the terminal first.
TEST_F(FrontEndTest, NoSoundCardFallsBackWithoutNoiseOnTheTerminal) {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    // A machine without the file goes on with the test, just as one whose file says that there are
    // no cards.
    if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    if (std::getenv("SDL_AUDIODRIVER")) GTEST_SKIP() << "SDL_AUDIODRIVER chooses the driver";
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = kDemoResources;
    Runtime rt(opts);
    auto o = Options();
    o.audio = true;
    // Captures only what is written while the front end is being made.
    testing::internal::CaptureStderr();
    std::string noise;
    {
        DesktopFrontEnd fe(rt, o);
        // Ends the capture before the skip below can leave the test, or stderr would stay
        // redirected for the tests after it.
        noise = testing::internal::GetCapturedStderr();
        if (std::string(fe.audioBackend()) != "null") GTEST_SKIP() << "a sound server answered";
    }
    EXPECT_EQ(noise, "");
}

// Multisampling by the renderer: none on a software one (Xvfb's is Mesa's), what is asked otherwise.
TEST_F(FrontEndTest, SoftwareRendererDrawsWithoutMultisamplingUnlessAsked) {
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = kDemoResources;
    Runtime rt(opts);
    {
        // In a block of its own, so that the first front end is gone before the second is made on
        // the same runtime.
        DesktopFrontEnd fe(rt, Options());
        // The premise of the test: on a hardware renderer the zero samples expected next would
        // prove nothing.
        ASSERT_TRUE(GLRenderDriver::IsSoftwareRenderer(fe.driver().renderer())) << fe.driver().renderer();
        EXPECT_EQ(fe.driver().samples(), 0);
    }
    auto o = Options();
    // An explicit number is honoured even on the software renderer.
    o.samples = 4;
    DesktopFrontEnd fe(rt, o);
    EXPECT_EQ(fe.driver().samples(), 4);
    ASSERT_TRUE(fe.Frame());
}

TEST_F(FrontEndTest, GameWritesAScreenshotOfTheMomentAsked) {
    auto dir = vesko::test::TempDir("render-shot");
    auto file = dir / "shot.png";
    // The built game runs as a process of its own. The paths are quoted for the shell, and the
    // output is dropped because only the exit status and the picture count.
    std::string cmd = std::string("'") + VESKO_BINARY_DIR + "/bin/vesko-game' --resources '" +
                      kDemoResources.string() + "' --data-dir '" + (dir / "data").string() +
                      "' --no-audio --at-seconds 0.5 --screenshot '" + file.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string bytes = ReadFileBytes(file.string());
    Texture2D png;
    // Decoding the file shows that it is a whole image and not just a file that exists.
    ASSERT_TRUE(png.LoadImage(bytes));
    EXPECT_EQ(png.width(), 540);
    EXPECT_EQ(png.height(), 960);
    // The level's green track fills the lower part of the frame.
    Color ground = png.GetPixel(40, 300);
    EXPECT_GT(ground.g, 0.6f);
    // Brightness in green alone would let white or grey pass; the lead over red rules them out.
    EXPECT_GT(ground.g, ground.r + 0.1f);
    std::filesystem::remove_all(dir);
}

}  // namespace
