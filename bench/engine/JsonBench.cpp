// JSON objects with many members: parsing with member order kept, reading records out of
// them and writing records with large maps. Each should grow linearly with the member
// count (the complexity line of each family says how it grew).

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "engine/core/JsonReader.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"

namespace {

struct Account {
    VESKO_RECORD(Account)
    static void Reflect(engine::TypeBuilder<Account>& t) {
        t.Field("code", &Account::code)
            .Field("msg", &Account::msg)
            .Field("name", &Account::name)
            .Field("level", &Account::level)
            .Field("coins", &Account::coins)
            .Field("vip", &Account::vip)
            .Field("token", &Account::token)
            .Field("flags", &Account::flags);
    }
    int code = 0;
    std::string msg;
    std::string name;
    int level = 0;
    long long coins = 0;
    bool vip = false;
    std::string token;
    std::map<std::string, int> flags;
};

// {"key0":0,"key1":1,...} with `members` members.
std::string WideObject(int members, const std::string& prefix = "key") {
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
        if (i) text += ',';
        text += "\"" + prefix + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

void BM_ParseOrderedObject(benchmark::State& state) {
    const std::string text = WideObject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto j = engine::JsonReader::ParseOrdered(text, "bench");
        benchmark::DoNotOptimize(j);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseOrderedObject)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A server answer whose record fields sit among many members the record does not know.
void BM_RecordFromWideObject(benchmark::State& state) {
    std::string text = WideObject(static_cast<int>(state.range(0)), "unknown");
    text.insert(1, R"("code":200,"msg":"ok","name":"ada","level":3,"coins":99,"vip":true,"token":"t",)");
    for (auto _ : state) {
        auto account = engine::JsonUtility::FromJson<Account>(text);
        benchmark::DoNotOptimize(account);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RecordFromWideObject)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A record with a large map, written to text and read back.
void BM_RecordMapRoundTrip(benchmark::State& state) {
    Account account;
    for (int i = 0; i < state.range(0); ++i) account.flags["flag" + std::to_string(i)] = i;
    for (auto _ : state) {
        std::string text = engine::JsonUtility::ToJson(account);
        auto back = engine::JsonUtility::FromJson<Account>(text);
        benchmark::DoNotOptimize(back);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RecordMapRoundTrip)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
