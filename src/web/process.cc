// What a process of the native tool starts and ends with and the browser's
// runtime lacks. Emscripten's C library starts with a file creation mask of 0777,
// which would leave every file the tool writes without permissions; a
// process started from a shell has 022.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

const bool kMaskSet = [] {
    ::umask(022);
    return true;
}();

}  // namespace

/// What a process's end does for its output: the page calls it once main
/// has returned, as the instance is not ended but dropped.
extern "C" EMSCRIPTEN_KEEPALIVE void vorlanex_flush() {
    std::fflush(nullptr);
}
