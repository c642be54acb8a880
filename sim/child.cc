/*
 * Starts a program in a forked child, optionally as nobody, and runs a GLib main loop until that
 * child ends, so the loop's other sources keep serving while it runs. run_program prepares the
 * exec arguments and the failure message before forking. A child watch hands the wait status to
 * on_exit, which turns it into an exit code stored in Ending and quits the loop. run_program then
 * returns that code.
 */
#include "sim/child.h"

#include <glib.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorlanex::sim {

namespace {

// The pointers point into the strings and end with the null that exec expects. They stay valid
// only while the strings live.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

struct Ending {
    GMainLoop* loop;
    int status = 127;
};

void on_exit(GPid, gint wait_status, gpointer data) {
    auto* ending = static_cast<Ending*>(data);
    // A child killed by signal 9 yields 128 + 9 = 137.
    ending->status =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    g_main_loop_quit(ending->loop);
}

// Nobody's user and group, with no other groups: the kernel then checks the
// device nodes' modes, which it never does for root.
bool drop_privileges() {
    constexpr uid_t kNobody = 65534;
    // Groups are cleared and the gid is set before the uid, because once the uid is nobody the
    // process may no longer change its groups or gid.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace

int run_program(const std::vector<std::string>& program,
                const std::vector<std::string>& environment, bool unprivileged) {
    // Built before the fork: the child may only exec.
    const std::vector<char*> argv = pointers(program);
    const std::vector<char*> envp = pointers(environment);
    // Built before the fork as well, so the child only has to call write.
    const std::string cannot_run = "vorlanex-sim: cannot run " + program[0] + "\n";
    // Flushing all stdio streams before the fork keeps buffered output from being written by both
    // processes.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "vorlanex-sim: cannot start a process: %s\n", std::strerror(errno));
        return 127;
    }
    if (pid == 0) {
        if (unprivileged && !drop_privileges()) _exit(127);
        // execvpe returns only on failure, so reaching the next line means the program could not
        // be started.
        execvpe(argv[0], argv.data(), envp.data());
        (void)!write(STDERR_FILENO, cannot_run.data(), cannot_run.size());
        _exit(127);
    }
    Ending ending{g_main_loop_new(nullptr, FALSE)};
    // The watch points at the Ending on this stack frame. That frame outlives the watch's use of
    // it, because the loop runs here until on_exit quits it.
    g_child_watch_add(pid, on_exit, &ending);
    g_main_loop_run(ending.loop);
    g_main_loop_unref(ending.loop);
    return ending.status;
}

}  // namespace vorlanex::sim
