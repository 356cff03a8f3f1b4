// A session on a bare runtime recorded and replayed in process: what the session meets of
// the outside (a real local server's answers, the wall clock, the seeds, input, the store)
// comes back the same on replay, in the same frames; and a replay whose play departs from
// the record stops at the first frame that differs, naming what differs.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/net/WebRequest.h"
#include "engine/replay/ReplayPlayer.h"
#include "engine/replay/ReplayReader.h"
#include "engine/replay/ReplayRecorder.h"
#include "framework/utility/UtilityRandom.h"
#include "game/round/LevelLoader.h"

namespace {

using vesko::test::TempDir;

constexpr int kFrames = 90;
constexpr int kDigestInterval = 10;

// What a session does between its frames, and what it saw: the same function plays the
// recorded session and its replay (with `twist` changing one thing on replay).
struct Play {
    std::string url;
    std::string twist;
    std::vector<std::string> seen;
    std::shared_ptr<engine::WebRequest> request;
    engine::GameObject* mover = nullptr;
    bool answered = false;

    void Before(int frame) {
        if (frame == 1) mover = engine::GameObject::Create("Mover");
        if (frame == 3) {
            request = engine::WebRequest::Get(twist == "url" ? url + "other" : url + "hello");
            request->SendWebRequest();
        }
        if (frame == 12) {
            engine::InputEvent e;
            e.type = engine::InputEvent::Type::PointerDown;
            e.position = {100, 200};
            engine::Runtime::Current().input().Feed(e);
        }
        // The window losing focus and getting it back, between frames; on replay the
        // front end's calls are ignored and the record's focus is played.
        if (frame == 20 || frame == 26) engine::Runtime::Current().SetPaused(frame == 20);
        if (frame == 33) mover->transform()->SetPosition({twist == "move" ? 1.5f : 1.f, 0, 0});
        if (frame == 41) engine::PlayerPrefs::SetInt("Score", twist == "store" ? 8 : 7);
    }

    void After(int frame) {
        if (request && request->isDone() && !answered) {
            answered = true;
            seen.push_back("frame " + std::to_string(frame) + ": answer " +
                           std::to_string(request->responseCode()) + " " +
                           request->GetResponseHeader("X-Answer") + " " + request->downloadHandler().text());
        }
        if (frame % 15 == 0) {
            namespace R = VeskoFramework::Utility::Random;
            seen.push_back("frame " + std::to_string(frame) + ": " + engine::DateTime::Now().ToString() +
                           " draws " + std::to_string(R::GetRandom(1000)) + " " +
                           std::to_string(R::PassedProbability(50.f)) + " level " +
                           std::to_string(LevelLoader::TemplateIndex(70, 50)) + " pointer " +
                           std::to_string(engine::Input::GetMouseButton(0)) + " coins " +
                           std::to_string(engine::PlayerPrefs::GetInt("Coins")));
            if (frame >= 19 && frame <= 27)
                seen.push_back("frame " + std::to_string(frame) + ": paused " +
                               std::to_string(engine::Runtime::Current().paused()));
        }
    }
};

// Frames of changing length, as a window's are.
double Step(int frame) {
    return frame % 3 ? 1.0 / 60 : 1.0 / 45;
}

class ReplaySession : public testing::Test {
protected:
    void SetUp() override {
        server_.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Answer", "yes");
            res.set_content("hello from the server", "text/plain");
        });
        server_.Start();
        file_ = TempDir("replay-file") / "session.vreplay";
        const auto data = TempDir("replay-rec");
        {
            engine::PrefsStore seed(engine::PrefsStore::PathIn(data));
            seed.SetInt("Coins", 345);
        }
        engine::Runtime rt(vesko::test::QuietOptions(data));
        engine::ReplayRecorder recorder(rt, file_, {}, kDigestInterval);
        recorded_.url = server_.BaseUrl();
        // Frames run unpaced: on a busy machine the answer may take more of them, which the
        // record keeps like any other frames.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int f = 1; f <= kFrames || (!recorded_.answered && std::chrono::steady_clock::now() < giveUp);
             ++f) {
            recorded_.Before(f);
            rt.Step(Step(f));
            recorded_.After(f);
            if (f > kFrames) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string error;
        ASSERT_TRUE(recorder.Finish(&error)) << error;
        ASSERT_TRUE(recorded_.answered) << "the server answered within the session";
    }

    // Replays the file with nothing listening at the server's address.
    Play Replay(const std::string& twist, std::string* failure) {
        engine::ReplayData data = engine::ReplayReader::Read(file_);
        const auto dir = TempDir("replay-play");
        engine::ReplayPlayer::PrepareDataDir(data, dir);
        auto options = vesko::test::QuietOptions(dir);
        options.seed = data.header.seed;
        engine::Runtime rt(options);
        engine::ReplayPlayer player(rt, std::move(data));
        Play play;
        play.url = recorded_.url;
        play.twist = twist;
        for (int f = 1; !player.done(); ++f) {
            play.Before(f);
            rt.Step(1.0);  // the record's step stands in for whatever the loop gives
            play.After(f);
        }
        *failure = player.failed() ? player.failure() : "";
        return play;
    }

    vesko::test::LocalHttpServer server_;
    std::filesystem::path file_;
    Play recorded_;
};

TEST_F(ReplaySession, ReplaysWhatTheOutsideGaveInTheSameFramesWithoutTheServer) {
    server_.http().stop();
    std::string failure;
    Play replayed = Replay("", &failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(replayed.seen, recorded_.seen);
    const auto answer = std::find_if(recorded_.seen.begin(), recorded_.seen.end(), [](const std::string& s) {
        return s.find(": answer 200 yes hello from the server") != std::string::npos;
    });
    EXPECT_NE(answer, recorded_.seen.end()) << "the server's answer, as the session saw it";
}

TEST_F(ReplaySession, StopsAtTheFirstFrameThatDiffersNamingIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"move",
         "frame 33: play differs from the record; at frame 40: object 'Mover' is not where the record has "
         "it"},
        {"store", "frame 50: store key 'Score': recorded int 7, replayed int 8"},
        {"url", "the record answers request 1 (GET " + recorded_.url + "hello), but this replay sent GET " +
                    recorded_.url + "other"},
    };
    for (const auto& [twist, expected] : cases) {
        std::string failure;
        Replay(twist, &failure);
        EXPECT_NE(failure.find(expected), std::string::npos) << twist << ": " << failure;
    }
}

}  // namespace
