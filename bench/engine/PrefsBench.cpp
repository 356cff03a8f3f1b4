// The preferences store: durable writes, reads, Save() and opening an existing store.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

// A store in a fresh directory under the temporary directory, removed afterwards. Kept
// on the same file system as the temporary directory, so that fsync costs are real.
class ScratchStore {
public:
    ScratchStore() {
        std::string tmpl = (fs::temp_directory_path() / "vesko-prefs-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        store_ = std::make_unique<engine::PrefsStore>(engine::PrefsStore::PathIn(dir_));
        // A store of realistic size: a few dozen game and SDK keys.
        for (int i = 0; i < 50; ++i) store_->SetInt("key" + std::to_string(i), i);
    }
    ~ScratchStore() {
        store_.reset();
        fs::remove_all(dir_);
    }
    engine::PrefsStore& store() { return *store_; }
    fs::path file() const { return engine::PrefsStore::PathIn(dir_); }
    void Close() { store_.reset(); }

private:
    fs::path dir_;
    std::unique_ptr<engine::PrefsStore> store_;
};

void BM_SetInt(benchmark::State& state) {
    ScratchStore s;
    std::int32_t i = 0;
    for (auto _ : state) s.store().SetInt("Coins", ++i);
}
BENCHMARK(BM_SetInt);

void BM_SetString(benchmark::State& state) {
    ScratchStore s;
    std::string value(32, 'a');
    for (auto _ : state) {
        value[0] = static_cast<char>('a' + (value[0] - 'a' + 1) % 26);
        s.store().SetString("vk_cur_login_date", value);
    }
}
BENCHMARK(BM_SetString);

void BM_GetInt(benchmark::State& state) {
    ScratchStore s;
    s.store().SetInt("Coins", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(s.store().GetInt("Coins"));
}
BENCHMARK(BM_GetInt);

// Save() after one write: fsync of the log, copy into the file, fsync of the file.
void BM_Save(benchmark::State& state) {
    ScratchStore s;
    std::int32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.store().SetInt("BossHealth", ++i);
        state.ResumeTiming();
        s.store().Save();
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

// Save() with nothing written since the last one.
void BM_SaveClean(benchmark::State& state) {
    ScratchStore s;
    s.store().Save();
    for (auto _ : state) s.store().Save();
}
BENCHMARK(BM_SaveClean);

// N keys of one outcome (SaveGameData writes six) as N durable writes of their own...
void BM_SetKeysSeparately(benchmark::State& state) {
    ScratchStore s;
    const int n = static_cast<int>(state.range(0));
    std::int32_t i = 0;
    for (auto _ : state) {
        ++i;
        for (int k = 0; k < n; ++k) s.store().SetInt("key" + std::to_string(k), i);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SetKeysSeparately)->Arg(2)->Arg(6)->Arg(50)->Unit(benchmark::kMicrosecond);

// ...and as one change written together.
void BM_SetKeysTogether(benchmark::State& state) {
    ScratchStore s;
    const int n = static_cast<int>(state.range(0));
    std::int32_t i = 0;
    for (auto _ : state) {
        ++i;
        s.store().WriteTogether([&] {
            for (int k = 0; k < n; ++k) s.store().SetInt("key" + std::to_string(k), i);
        });
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SetKeysTogether)->Arg(2)->Arg(6)->Arg(50)->Unit(benchmark::kMicrosecond);

// Opening an existing store: open, integrity check, pragmas, statement preparation.
void BM_Open(benchmark::State& state) {
    ScratchStore s;
    const fs::path file = s.file();
    s.Close();
    for (auto _ : state) engine::PrefsStore store(file);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace
