// Replays inputs through a fuzz target, for builds without libFuzzer:
//   fuzz_replay <target> <file or folder>...
// Folders are read in name order. Like a fuzzer it fails an input that takes
// more than kMaxInputMegabytes of memory; the sanitizers catch the rest.

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

// What libFuzzer allows by default (-rss_limit_mb and -malloc_limit_mb).
constexpr long kMaxInputMegabytes = 2048;

} // namespace

// One allocation above the limit is reported as an error, as by libFuzzer.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=2048:allocator_may_return_null=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

namespace {

const sFuzzTarget* FindTarget(const std::string& name)
{
    for (const sFuzzTarget& target : kFuzzTargets)
        if (name == target.name)
            return &target;
    return nullptr;
}

std::vector<std::filesystem::path> Inputs(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (!std::filesystem::is_directory(path)) {
            inputs.push_back(path);
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    const sFuzzTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
    const std::vector<std::filesystem::path> inputs = Inputs(argc, argv);
    if (!target || inputs.empty()) {
        std::fprintf(stderr, "usage: %s target file-or-folder...\ntargets:", argv[0]);
        for (const sFuzzTarget& known : kFuzzTargets)
            std::fprintf(stderr, " %s", known.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "Running: %s (%zu bytes)\n", path.c_str(), bytes.size());
        target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (PeakMegabytes() > kMaxInputMegabytes) {
            std::fprintf(stderr, "%s: memory rose to %ld MB (limit %ld MB)\n", path.c_str(), PeakMegabytes(),
                         kMaxInputMegabytes);
            return 1;
        }
    }
    std::fprintf(stderr, "Replayed %zu inputs through %s\n", inputs.size(), target->name);
    return 0;
}
