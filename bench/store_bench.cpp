// Preference store costs: reads come from the cache (the game reads some keys every frame), writes go
// through to the file before returning.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/store/sqlite_pref_store.h"
#include "support/temp_dir.h"

namespace {

struct BenchStore {
    BenchStore() {
        store = br::SqlitePrefStore::open(dir.file("prefs.db"));
        // A realistic number of keys, so lookups are not into a near-empty table.
        for (int i = 0; i < 200; ++i) store->setInt("colorPurchased" + std::to_string(i), i);
        store->setInt("coins", 1234);
    }
    ~BenchStore() { store.reset(); }  // closed before the directory goes
    br::test::TempDir dir;
    std::unique_ptr<br::PrefStore> store;
};

void BM_StoreRead(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("coins"));
}
BENCHMARK(BM_StoreRead);

void BM_StoreWrite(benchmark::State& state) {
    BenchStore b;
    int32_t v = 0;
    for (auto _ : state) b.store->setInt("coins", ++v);
}
BENCHMARK(BM_StoreWrite)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
