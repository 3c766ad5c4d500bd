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
    // No shader disk cache and no llvmpipe worker threads: threads still
    // writing the cache or rasterizing at exit made the leak checker's own
    // tracer crash now and then.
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
