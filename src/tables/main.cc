// Writes the tool's tables (tables.h) to the file its one argument names.
#include <cstdio>
#include <string>

#include "tables/tables.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vorlanex-tables FILE\n", stderr);
        return 2;
    }
    const std::string json = vorlanex::tables_json();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(json.data(), 1, json.size(), file) == json.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
