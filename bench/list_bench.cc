// The cost of `vorlanex --list` as a user meets it, the whole process,
// beside `vorlanex -v`, which starts and ends the same program without
// touching USB. Run under the simulated controllers:
//   build/bin/vorlanex-sim --serial A --serial B --no-serial --serial D
//       --in-bootloader 4 -- build/bin/list_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the built tool with the argument, its output on /dev/null; its exit status.
int run_tool(const char* argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = VORLANEX_BINARY;
    std::string word = argument;
    char* argv[] = {program.data(), word.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Process(benchmark::State& state, const char* argument) {
    for (auto _ : state) {
        if (run_tool(argument) != 0) {
            state.SkipWithError("the tool failed: run this under vorlanex-sim");
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_Process, version, "-v")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Process, list, "--list")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
