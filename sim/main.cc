// vorlanex-sim: runs a program against emulated keyboard controllers.
#include <chrono>
#include <cstdio>
#include <fstream>

#include "sim/child.h"
#include "sim/options.h"
#include "sim/report.h"
#include "sim/simulation.h"
#include "sim/testbed.h"

namespace vorlanex::sim {
namespace {

// Truncates the file and writes raw bytes. The stream is checked after close, so a failed flush
// also counts. On failure it reports to stderr and returns false.
bool write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) std::fprintf(stderr, "vorlanex-sim: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// The milliseconds from the start to the request, and a blank.
std::string time_column(const Received& received, std::chrono::steady_clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(received.at - start);
    return std::to_string(ms.count()) + " ";
}

// Every requested output is attempted even after a failure: writing the call before && written
// keeps a false flag from skipping it.
bool write_outputs(const Options& options, Simulation& simulation) {
    bool written = true;
    // One copy serves both the log and the summary, so they list the same requests.
    const Journal journal = simulation.journal();
    if (!options.log_file.empty()) {
        std::string log;
        for (const Received& received : journal) {
            // The time is relative to the simulation's start: a request 1.5 s in prints "1500 ".
            if (options.log_times) log += time_column(received, simulation.started());
            log += log_line(received) + "\n";
        }
        written = write_file(options.log_file, log) && written;
    }
    if (!options.flash_file.empty()) {
        const std::vector<std::uint8_t> flash = simulation.first_flash();
        written =
            write_file(options.flash_file, std::string(flash.begin(), flash.end())) && written;
    }
    if (options.show) std::fputs(summarize(journal).c_str(), stderr);
    return written;
}

int run(int argc, char** argv) {
    int status = 0;
    const std::optional<Options> options = parse_options(argc, argv, status);
    if (!options) return status;
    Simulation simulation(*options);
    // Opening the devices to others comes before start, since the child will run as nobody and
    // needs that access.
    if (options->unprivileged && !simulation.open_to_others()) return 2;
    if (!simulation.start()) return 2;
    status =
        run_program(options->program, program_environment(simulation.root(), options->time_scale),
                    options->unprivileged);
    // Failing to write an output replaces the program's status with 2.
    if (!write_outputs(*options, simulation)) return 2;
    return status;
}

}  // namespace
}  // namespace vorlanex::sim

int main(int argc, char** argv) {
    vorlanex::sim::run_under_preload(argv);
    return vorlanex::sim::run(argc, argv);
}
