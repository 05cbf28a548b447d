// One committed preference write and one read through PlayerPrefs, on a store in a fresh folder.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/log.h"
#include "platform/prefs.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// Keeps a store installed for PlayerPrefs during one benchmark function, which declares it before
// its timed loop so setup and removal go untimed.
class InstalledStore {
public:
    InstalledStore() : _dir(fs::temp_directory_path() / ("iw-prefs-bench-" + std::to_string(getpid()))) {
        Debug::setQuiet(true);
        // The name repeats within a process, so leftovers are cleared before opening.
        fs::remove_all(_dir);
        _store = openPrefsStore(_dir.string());
        PrefsStore::install(_store.get());
    }
    ~InstalledStore() {
        // Uninstalled first, because install() was given only a raw pointer that reset() leaves
        // dangling.
        PrefsStore::install(nullptr);
        _store.reset();
        fs::remove_all(_dir);
    }

private:
    fs::path _dir;
    std::unique_ptr<PrefsStore> _store;
};

void BM_PrefsSetInt(benchmark::State& state) {
    InstalledStore store;
    int coins = 0;
    // Pre-increment gives each write a new value: 1, 2, 3.
    for (auto _ : state)
        PlayerPrefs::setInt("coins", ++coins);
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsGetInt(benchmark::State& state) {
    InstalledStore store;
    // Stored before timing, so the loop reads an existing key.
    PlayerPrefs::setInt("coins", 2500);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerPrefs::getInt("coins"));
}
BENCHMARK(BM_PrefsGetInt);

} // namespace
} // namespace iw

BENCHMARK_MAIN();
