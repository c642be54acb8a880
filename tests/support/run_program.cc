/*
 * Starts test programs in child processes with fork and exec and collects what they print.
 * run_program wires the child's standard streams to pipes, a file or nothing, then pump feeds
 * input and drains both outputs before the exit status is reaped. StartedProgram leaves a child
 * running on /dev/null and reaps it on demand or at destruction. run_vorlanex_on_terminal puts
 * standard output on a pseudo-terminal instead, and the hint helpers split output into advice
 * lines and the rest.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vorlanex::testing {

namespace {

// Owns both ends of a pipe; a closed end is set to -1, so close_end and the destructor close each
// descriptor at most once.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // O_CLOEXEC keeps the parent's pipe ends out of exec'd programs; only the copies made by
        // dup2, which drop the flag, survive into the child.
        if (pipe2(fd, O_CLOEXEC) != 0) std::abort();
    }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    void close_end(int i) {
        if (fd[i] >= 0) close(fd[i]);
        fd[i] = -1;
    }
};

// The signals as a user's shell hands them over, whatever the test runner
// ignores or blocks.
void default_signals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    // An exec'd program inherits the signal mask and ignored signals, so both are reset here
    // rather than taken from the runner.
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void exec_args(const std::vector<std::string>& args) {
    default_signals();
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit skips the atexit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
}

void redirect(const char* path, int flags, int fd) {
    const int opened = open(path, flags);
    // Runs in the child, so a file that cannot be opened ends it with 127 instead of returning an
    // error.
    if (opened < 0) _exit(127);
    dup2(opened, fd);
    close(opened);
}

[[noreturn]] void exec_child(const ProgramRun& run, Pipe& in, Pipe& out, Pipe& err) {
    if (run.close_input) {
        close(0);
    } else if (!run.input_file.empty()) {
        redirect(run.input_file.c_str(), O_RDONLY, 0);
    } else {
        dup2(in.fd[0], 0);
    }
    if (run.close_output) {
        close(1);
    } else {
        dup2(out.fd[1], 1);
    }
    if (run.close_error) {
        close(2);
    } else {
        dup2(err.fd[1], 2);
    }
    // putenv keeps the pointer rather than a copy; the strings in run stay alive because the child
    // execs straight after.
    for (const std::string& assignment : run.env) putenv(const_cast<char*>(assignment.c_str()));
    // chdir comes after the redirections, so a relative input_file is opened from the test's own
    // directory, not from cwd.
    if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(127);
    exec_args(run.args);
}

int status_of(int wstatus) {
    // A child ended by a signal reports 128 plus its number, as a shell does: SIGKILL (9) gives
    // 137.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Feeds standard input and drains both outputs at once, so that a child that
// writes much before reading cannot block on a full pipe.
void pump(const std::string& input, Pipe& in, Pipe& out, Pipe& err, ProgramResult& result) {
    std::size_t written = 0;
    // With nothing to write, the write end closes at once so the child reads end of file.
    if (input.empty()) in.close_end(1);
    for (;;) {
        pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
        // The write end sits last in fds, so a count of 2 polls just the two outputs; a closed
        // output stays in fds as -1, which poll skips.
        const nfds_t count = in.fd[1] >= 0 ? 3 : 2;
        if (out.fd[0] < 0 && err.fd[0] < 0) return;
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            Pipe& p = i == 0 ? out : err;
            std::string& sink = i == 0 ? result.out : result.err;
            if (p.fd[0] < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(p.fd[0], buffer, sizeof buffer);
            if (n > 0) {
                sink.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                p.close_end(0);
            }
        }
        if (count == 3 && fds[2].revents != 0) {
            const ssize_t n = write(in.fd[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A failed write, such as EPIPE after the child closed its input, stops the feeding
            // and leaves the rest unsent.
            if (n < 0 || written == input.size()) in.close_end(1);
        }
    }
}

}  // namespace

ProgramResult run_program(const ProgramRun& run) {
    // Ignored SIGPIPE turns a write to a child that stopped reading into an EPIPE error for pump;
    // the child gets the default back before exec.
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err;
    ProgramResult result;
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) exec_child(run, in, out, err);
    // The parent closes the ends the child uses, or the output pipes would never reach end of file
    // and pump would block forever.
    in.close_end(0);
    out.close_end(1);
    err.close_end(1);
    pump(run.input, in, out, err, result);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    result.status = status_of(wstatus);
    return result;
}

StartedProgram::StartedProgram(const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ > 0) return;
    redirect("/dev/null", O_RDONLY, 0);
    redirect("/dev/null", O_WRONLY, 1);
    redirect("/dev/null", O_WRONLY, 2);
    exec_args(args);
}

StartedProgram::~StartedProgram() {
    if (!running()) return;
    kill(pid_, SIGKILL);
    wait();
}

bool StartedProgram::running() {
    // status_ is set only once the child is reaped, so later calls skip waitpid for a pid that is
    // no longer this child's.
    if (status_ >= 0) return false;
    int wstatus = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (waitpid(pid_, &wstatus, WNOHANG) != pid_) return true;
    status_ = status_of(wstatus);
    return false;
}

int StartedProgram::wait() {
    int wstatus = 0;
    while (status_ < 0) {
        if (waitpid(pid_, &wstatus, 0) == pid_) {
            status_ = status_of(wstatus);
        } else if (errno != EINTR) {
            // On any error but EINTR, such as ECHILD, the loop stops and wait returns -1.
            break;
        }
    }
    return status_;
}

namespace {

std::string lines_that(const std::string& text, bool hints) {
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // A last line without its newline is still kept whole, so "a\nhint: b" with hints true
        // gives "hint: b".
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line = std::string_view(text).substr(start, next - start);
        if (line.starts_with("hint: ") == hints) kept += line;
        start = next;
    }
    return kept;
}

}  // namespace

std::string without_hints(const std::string& text) {
    return lines_that(text, false);
}

std::string hints_of(const std::string& text) {
    return lines_that(text, true);
}

namespace {

// Everything until the end; a terminal's master answers EIO once the slave is
// closed everywhere.
std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return text;
        }
    }
}

}  // namespace

ProgramResult run_vorlanex_on_terminal(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
    Pipe err;
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        close(master);
        redirect("/dev/null", O_RDONLY, 0);
        dup2(slave, 1);
        dup2(err.fd[1], 2);
        close(slave);
        std::vector<std::string> all = {VORLANEX_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        exec_args(all);
    }
    // Once the parent's copy of the slave is closed, reading the master ends when the child's last
    // copy closes.
    close(slave);
    err.close_end(1);
    ProgramResult result;
    // One stream after the other: the tool's few messages fit in the pipe
    // while its output is read.
    std::string out = read_all(master);
    close(master);
    result.err = read_all(err.fd[0]);
    // The terminal turns each LF into CR LF on output; dropping every CR restores the tool's own
    // line ends.
    std::erase(out, '\r');
    result.out = out;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    result.status = status_of(wstatus);
    return result;
}

ProgramResult run_vorlanex(const std::vector<std::string>& args, const std::string& input) {
    ProgramRun run;
    run.args.push_back(VORLANEX_BINARY);
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.input = input;
    return run_program(run);
}

}  // namespace vorlanex::testing
