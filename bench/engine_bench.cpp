// Cost of the chip engine's conversions and of a formatted list read of 40 fields.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/tarvic.h"

namespace {

using namespace tarvic;

// 40 fields of 8 bits, two per register, half of them with presets, every one with a format.
map_data bench_map() {
    // Twenty registers carry the 40 fields, two to each.
    map_data data;
    data.module_name = "Tarvic_BENCH";
    data.chip_name = "Tarvic-BENCH";
    for (int i = 0; i < 40; ++i) {
        map_entry e;
        e.name = "field_" + std::to_string(i);
        // Fields 2k and 2k+1 share one command code: 0x10 for fields 0 and 1, up to 0x23 for
        // fields 38 and 39.
        e.command_code = 0x10 + i / 2;
        e.size = 8;
        // Even fields take bits 0 to 7 of the word and odd fields bits 8 to 15.
        e.offset = (i % 2) * 8;
        e.writable = true;
        // Only even fields get presets, so field_1, which the format benchmarks use, has none.
        if (i % 2 == 0)
            e.presets = {{"Off", 255}, {"Idle", 254}};
        e.allowed_formats = {"icharge"};
        e.active_format = "icharge";
        data.entries.push_back(e);
    }
    data.formats = {
        {"icharge",
         {{{"0", "VREF / 32 / AVPROG / RSNSB"}, {"1", "VREF / 32 / AVPROG / RSNSB * 2"}},
          "A",
          "Convert from amperes to the charge_current_setting.",
          false}}};
    // Each name used in the format's expressions is given a value here.
    data.constants = {{"VREF", 1.2}, {"AVPROG", 37.5}, {"RSNSB", 0.01}};
    return data;
}

Tarvic bench_chip() {
    // The static module is built once and shared by every chip that bench_chip returns.
    static auto module = std::make_shared<map_module>(bench_map());
    return Tarvic(
        module, [](int, int code) -> value { return code * 0x0101; }, {}, false,
        [](int, const std::set<int>& codes) {
            std::map<int, value> words;
            for (int code : codes)
                words.emplace(code, code * 0x0101);
            return words;
        });
}

void BM_format_point(benchmark::State& state) {
    Tarvic chip = bench_chip();
    std::int64_t raw = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chip._format("field_1", raw));
        // The masking keeps the raw value cycling from 0 to 127.
        raw = (raw + 1) & 0x7F;
    }
}
BENCHMARK(BM_format_point);

void BM_unformat_point(benchmark::State& state) {
    Tarvic chip = bench_chip();
    double amperes = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chip._unformat("field_1", amperes));
        // The value climbs from 0.1 in steps of 0.05 until it passes 10, then starts again at 0.1.
        amperes = amperes > 10 ? 0.1 : amperes + 0.05;
    }
}
BENCHMARK(BM_unformat_point);

void BM_read_bitfield_list_40(benchmark::State& state) {
    Tarvic chip = bench_chip();
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("field_" + std::to_string(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(chip.read_bitfield_list(names, true));
}
BENCHMARK(BM_read_bitfield_list_40);

}  // namespace

BENCHMARK_MAIN();
