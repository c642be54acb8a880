// Converting generated configurations of growing size, text to image: the
// work should grow linearly with the number of commands.
#include <benchmark/benchmark.h>

#include <string>

#include "config/image.h"
#include "language/load.h"
#include "support/definition_texts.h"
#include "strings/messages.h"

namespace vorlanex {
namespace {

// Number of SYM definitions written ahead of the commands. The commands pick symbols by i %
// kDefinitions, so once there are at least 300 commands every symbol is used.
constexpr int kDefinitions = 300;

// Mixed statements over all keys and slots: many distinct texts and long
// sleeps, and symbols used throughout.
std::string generate(int commands) {
    std::string text = "expand PORTS=2 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3\n";
    for (int d = 0; d < kDefinitions; ++d) {
        // Values repeat through d % 200, so several symbols share a value: SYM250 = 50, the same
        // value as SYM50.
        text += "SYM" + std::to_string(d) + " = " + std::to_string(d % 200) + "\n";
    }
    for (int i = 0; i < commands; ++i) {
        // Keys cycle through i % 251, so with 1000 or more commands each key gets several
        // statements: commands 0 and 251 both go to "0: ".
        const std::string key = std::to_string(i % 251) + ": ";
        const std::string symbol = "SYM" + std::to_string(i % kDefinitions);
        // The six statement shapes rotate with i % 6. For example, i = 7 takes case 1 and produces
        // "7: sleep 70007".
        switch (i % 6) {
            case 0:
                // The escaped "\\n" puts a backslash and an n into the configuration text, not a
                // line break. The number makes every typed text distinct.
                text += key + "type text number " + std::to_string(i) + "\\n\n";
                break;
            case 1:
                text += key + "sleep " + std::to_string(70000 + i) + "\n";
                break;
            case 2:
                text += key + "set port c bits 2-5 " + symbol + "\n";
                break;
            case 3:
                text += key + "press " + symbol + "\n";
                break;
            case 4:
                text += key + "1 invert b" + std::to_string(i % 8) + "\n";
                break;
            case 5:
                text += key + "sleep 1s500\n";
                break;
        }
    }
    return text;
}

void BM_ConvertTextToImage(benchmark::State& state) {
    // The text is generated once, outside the timed loop, so only loading and writing the image
    // are measured.
    const std::string text = generate(static_cast<int>(state.range(0)));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (auto _ : state) {
        // Each iteration builds a fresh Config, Definitions and Messages, so no state from one run
        // carries into the next.
        Config config;
        Definitions definitions;
        Messages messages;
        if (!Config_load(config, {bytes, text.size()}, definitions, messages, false)) {
            state.SkipWithError("the generated configuration does not parse");
            return;
        }
        std::vector<std::uint8_t> image;
        Config_write(config, image);
        benchmark::DoNotOptimize(image.data());
    }
    // Items are commands: 10 iterations at Arg(8000) report 80000 items, so a steady per-item rate
    // across the three sizes shows linear growth.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvertTextToImage)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

// Parses the text and answers whether it was accepted.
bool parse_text(const std::string& text) {
    Config config;
    Definitions definitions;
    Messages messages;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return Config_load(config, {bytes, text.size()}, definitions, messages, false);
}

// The parse result is compared with the expected verdict, so a text meant to be refused can also
// be timed; BM_SymbolFanningOut passes false.
void run_parse(benchmark::State& state, const std::string& text, bool accepted) {
    for (auto _ : state) {
        if (parse_text(text) != accepted) {
            state.SkipWithError("the text was not parsed as expected");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Passing the argument as N lets Complexity(oN) fit the timings of the three sizes against it.
    state.SetComplexityN(state.range(0));
}

void BM_ChainedDefinitionsAsKeys(benchmark::State& state) {
    run_parse(state, testing::chained_keys(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_ChainedDefinitionsAsKeys)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SymbolFanningOut(benchmark::State& state) {
    run_parse(state, testing::fan_out(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_SymbolFanningOut)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace vorlanex

BENCHMARK_MAIN();
