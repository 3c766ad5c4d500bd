/*
 * Only errors derived from std::exception are caught and reported with the generator's name in
 * front. Other thrown types leave the function.
 */
#include "content_common/generator_main.h"

#include <cstdio>
#include <exception>

namespace quorbel::tools {

int RunGenerator(int argc, char** argv, const char* name, void (*make)(const std::string& root))
{
    // argc counts the program name, so 2 means exactly one argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", name);
        return 2;
    }
    try {
        make(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
    return 0;
}

} // namespace quorbel::tools
