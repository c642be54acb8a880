/*
 * Creates a uniquely named directory under the system's temporary directory for a test's files,
 * removes it with all its contents on destruction, and offers helpers to read a whole file and to
 * test whether a path exists.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace vorlanex::testing {

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 generator(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory fails on a name already taken, so a clash just draws another name; after
    // 100 failures the run aborts.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("vorlanex-test-" + std::to_string(generator() % 1000000000));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    std::abort();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Errors go into an ignored code so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string target = file(name);
    std::ofstream(target, std::ios::binary) << content;
    return target;
}

std::string read_file_content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened yields an empty string rather than an error.
    content << in.rdbuf();
    return content.str();
}

bool file_exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace vorlanex::testing
