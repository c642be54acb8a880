/*
 * Runs the built tool under the simulator and reads back what it did. run_simulated gives the
 * simulator a fresh log and flash file in a temporary directory, passes the caller's options, then
 * the tool and its arguments after "--", and returns the run's output with the log's lines and the
 * flash content. requests_of and data_of turn those log lines into comparable strings through
 * parse, which splits each line into six whitespace-separated fields.
 */
#include "support/simulator.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/temp_dir.h"

namespace vorlanex::testing {

namespace {

struct LogLine {
    std::string face, serial, request, value, index, data;
};

// A line with fewer than six fields leaves the rest empty, so a request without data gives an
// empty data string.
std::vector<LogLine> parse(const std::vector<std::string>& log) {
    std::vector<LogLine> lines;
    for (const std::string& text : log) {
        std::istringstream in(text);
        LogLine line;
        in >> line.face >> line.serial >> line.request >> line.value >> line.index >> line.data;
        lines.push_back(line);
    }
    return lines;
}

// A program that the simulator runs as nobody (--no-access) must be one
// that nobody may run: the build may lie under a home directory that only
// its owner enters. A copy in a folder open to all, made once.
const std::string& binary_for_nobody() {
    // Static locals: the folder and copy last until the test program exits, and the lambda runs on
    // the first call only.
    static const TempDir folder;
    static const std::string path = [] {
        const std::string copy = folder.file("vorlanex");
        std::filesystem::copy_file(VORLANEX_BINARY, copy);
        // Everyone may read and enter the folder and read and run the copy; only the owner may
        // write.
        const auto everyone = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                              std::filesystem::perms::group_exec |
                              std::filesystem::perms::others_read |
                              std::filesystem::perms::others_exec;
        std::filesystem::permissions(folder.path(), everyone);
        std::filesystem::permissions(copy, everyone);
        return copy;
    }();
    return path;
}

bool runs_as_nobody(const std::vector<std::string>& sim_options) {
    return std::find(sim_options.begin(), sim_options.end(), "--no-access") != sim_options.end();
}

}  // namespace

SimResult run_simulated(const std::vector<std::string>& sim_options,
                        const std::vector<std::string>& args, const std::string& input,
                        const std::string& cwd) {
    // The directory, log and flash file included, is removed when run_simulated returns, after
    // both files have been read.
    const TempDir dir;
    const std::string log_file = dir.file("requests.log");
    const std::string flash_file = dir.file("flash");
    ProgramRun run;
    run.args = {VORLANEX_SIM, "--log",        log_file,      "--flash",
                flash_file,   "--time-scale", kTestTimeScale};
    run.args.insert(run.args.end(), sim_options.begin(), sim_options.end());
    run.args.push_back("--");
    run.args.push_back(runs_as_nobody(sim_options) ? binary_for_nobody() : VORLANEX_BINARY);
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.input = input;
    run.cwd = cwd;
    // The log and flash are read only after the run ends; a file the simulator never wrote reads
    // as an empty string.
    SimResult result{run_program(run), {}, read_file_content(flash_file)};
    std::istringstream log(read_file_content(log_file));
    for (std::string line; std::getline(log, line);) result.log.push_back(line);
    return result;
}

std::vector<std::string> requests_of(const std::vector<std::string>& log) {
    std::vector<std::string> requests;
    for (const LogLine& line : parse(log)) {
        // The serial and data fields are dropped, so the same requests compare equal whichever
        // controller answered.
        requests.push_back(line.face + " " + line.request + " " + line.value + " " + line.index);
    }
    return requests;
}

std::vector<std::string> data_of(const std::vector<std::string>& log) {
    std::vector<std::string> data;
    for (const LogLine& line : parse(log)) data.push_back(line.data);
    return data;
}

}  // namespace vorlanex::testing
