#include <gtest/gtest.h>

#include <cstdlib>

// Leaks inside system libraries only; the project's own code is never suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libfontconfig\n"
           "leak:libX11.so\n"
           "leak:libopenal.so\n";
}

// The leak checker's record of dynamically allocated thread-local blocks
// reads stale entries of this glibc (a block of a GL library gets a garbage
// range), and its tracer then crashes at exit ("Tracer caught signal 11").
// Without the record those blocks are plain heap blocks to it.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

namespace {

// Headless video, no sound card, and the test data folders; a value the
// caller already set wins.
void SetTestEnvironment()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // No shader disk cache and no llvmpipe worker threads: nothing of Mesa
    // still runs beside the leak checker at exit, and the many test programs
    // running at once do not each start a thread per core.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("QUORBEL_TEST_DATA", QUORBEL_TEST_DATA_DIR, 0);
    setenv("QUORBEL_SOURCE_DIR", QUORBEL_SOURCE_DIR_PATH, 0);
}

} // namespace

int main(int argc, char** argv)
{
    SetTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
