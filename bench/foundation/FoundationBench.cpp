// Event bus notification and preference-store saves.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/JsonRecord.h"
#include "game/foundation/Observer.h"
#include "game/monsters/DataMix.h"
#include "game/monsters/DataMixText.h"

namespace {
// The observer is registered with a pointer to one of these and a pointer to On, so the object has
// to stay at the same address while it is subscribed.
struct Listener {
    int hits = 0;
    void On(const grooble::ObserverData&) { ++hits; }
};

void BM_NotifyThousandCallbacks(benchmark::State& state) {
    grooble::StandardEngine engine;
    // Sized once and not grown afterwards, because the loop below hands out the address of each
    // element and a reallocation would leave those pointers dangling.
    std::vector<Listener> listeners(1000);
    for (auto& l : listeners) Observer::Instance().AddObserver("PlayMusic", {&l, &Listener::On});
    for (auto _ : state) Observer::Instance().Notify("PlayMusic");
    // One iteration is one Notify to 1000 listeners, and kIsRate divides the total by the measured
    // time: 50 us per Notify gives 20 million callbacks/s.
    state.counters["callbacks/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NotifyThousandCallbacks)->Unit(benchmark::kMicrosecond);

// Adds monsters until the JSON text reaches `bytes`, so the result overshoots by less than one
// monster's text. Each check serializes the whole record again, so calls belong outside the timed
// loop.
DataMix BigRecord(size_t bytes) {
    DataMix mix;
    while (grooble::json_record::ToJson(mix).size() < bytes) {
        CharactersMixInfo m;
        m.id = static_cast<int32_t>(mix.listCharacterMix.size());
        m.soundID = "beat_groove";
        // Part 3, for example, becomes "part_name_3" with the numbers 0.375, -1.5 and 0.
        for (int p = 0; p < 8; ++p)
            m.partsCharacters[static_cast<ObjectState>(p)] = {
                static_cast<ObjectState>(p), "part_name_" + std::to_string(p), 0.125f * p, -0.5f * p, 0.f};
        mix.listCharacterMix.push_back(m);
    }
    return mix;
}

void BM_SerializeRecord100kB(benchmark::State& state) {
    DataMix mix = BigRecord(100 * 1024);
    for (auto _ : state) benchmark::DoNotOptimize(grooble::json_record::ToJson(mix));
}
BENCHMARK(BM_SerializeRecord100kB)->Unit(benchmark::kMicrosecond);

// Serialize + store + safe file write (temp, fsync, rename, fsync folder).
void BM_SaveRecord100kBToFile(benchmark::State& state) {
    // The process id keeps two runs at the same time from sharing, and deleting, one folder.
    auto dir = std::filesystem::temp_directory_path() / ("grooble-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    grooble::PlayerPrefs prefs(std::make_unique<grooble::FilePrefsBackend>((dir / "prefs.json").string()));
    DataMix mix = BigRecord(100 * 1024);
    for (auto _ : state) {
        // Serialization is timed here too; compare with BM_SerializeRecord100kB to see what
        // storing and writing add.
        prefs.SetString("DataMixMonsters", grooble::json_record::ToJson(mix));
        prefs.Save();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveRecord100kBToFile)->Unit(benchmark::kMillisecond);

// The saved-monster record read one monster at a time (as every start does) against the plain
// reader of the whole record: 10,000 monsters of six parts.
void BM_ReadRecord10000Monsters(benchmark::State& state) {
    DataMix mix;
    for (int32_t id = 0; id < 10000; ++id) {
        CharactersMixInfo m;
        m.id = id;
        m.soundID = "BoomBap";
        for (ObjectState p : {ObjectState::Body, ObjectState::Eyes, ObjectState::Mouth, ObjectState::Ears,
                              ObjectState::Hair, ObjectState::Acc})
            m.partsCharacters[p] = {p, "part_name", 0.125f, -0.5f, 0.f};
        mix.listCharacterMix.push_back(m);
    }
    const std::string text = grooble::json_record::ToJson(mix);
    // Arg(1) selects the reader by entry and Arg(0) the whole-record reader; both get the same
    // text, built once before timing.
    const bool byEntry = state.range(0) == 1;
    for (auto _ : state) {
        if (byEntry) {
            benchmark::DoNotOptimize(ReadDataMixByEntry(text));
        } else {
            // Declared inside the loop so each pass fills an empty record; creating and destroying
            // it is part of the time.
            DataMix whole;
            benchmark::DoNotOptimize(grooble::json_record::FromJson(text, whole));
        }
    }
    state.SetLabel(byEntry ? "by entry" : "whole record");
}
BENCHMARK(BM_ReadRecord10000Monsters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
