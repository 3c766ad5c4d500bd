// Runs the packed screensaver headless, once per rendering pipeline, and
// checks its log and the frames it saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "frame_image.h"
#include "packed_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Small screen and few frames: the loading screens and a handful of landscape
// frames; the sanitizer build renders in software.
constexpr const char* kScreen = "512x384";
constexpr int kFrames = 22;

// The loading screen's bar: cells of 8 pixels, 10 pixels above the bottom,
// starting at the splash picture's left edge.
constexpr int kBarCells = 51;
constexpr int kBarCell = 8;
constexpr int kBarAboveBottom = 10;

struct sPipeline
{
    const char* name;
    bool pixelShaders;
};

std::string ReadText(const fs::path& path)
{
    return testsupport::ReadFileBytes(path);
}

// Width and height of an uncompressed or run-length TGA from its header.
bool TgaSize(const fs::path& path, int& width, int& height)
{
    const std::string bytes = ReadText(path);
    if (bytes.size() < 18)
        return false;
    auto word = [&](size_t at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
    width = word(12);
    height = word(14);
    return width > 0 && height > 0;
}

// Lines that report a failure: the engine's error wording, or a
// "cClass::Method : message" line that is not a release notice. The engine
// also destroys the window it was attached to and then says that it never
// registered that window's class; that shutdown line is expected.
std::vector<std::string> ErrorLines(const std::string& output)
{
    static const std::regex kWords(R"(error|fail|exception|cannot|can't|unable|invalid|not found|missing|abort)",
                                   std::regex::icase);
    static const std::regex kMethodMessage(R"(\w+(\( [^)]* \))?::\w+(\( [^)]* \))? : )");
    static const std::regex kReleased(R"(::Release : \w+ '[^']*' released$)");
    const std::string expectedShutdown = "cWin32Engine::DestroyWindow : No window class of that name is registered.";
    std::vector<std::string> errors;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(expectedShutdown) != std::string::npos && line.rfind("Destroying window... ", 0) == 0)
            continue;
        const bool methodMessage = std::regex_search(line, kMethodMessage) && !std::regex_search(line, kReleased);
        if (methodMessage || std::regex_search(line, kWords))
            errors.push_back(line);
    }
    return errors;
}

std::vector<fs::path> SavedFrames(const fs::path& folder)
{
    std::vector<fs::path> frames;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png")
            frames.push_back(entry.path());
    std::sort(frames.begin(), frames.end());
    return frames;
}

bool Near(const e2e::sRgb& a, const e2e::sRgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24;
}

bool Dark(const e2e::sRgb& c)
{
    return c.r + c.g + c.b < 60;
}

// The loading bar as drawn on a loading frame: black above the centred splash
// picture, the first cell lit.
struct sBarReading
{
    bool loadingFrame = false;
    bool full = false;
};

sBarReading ReadBar(const e2e::cFrameImage& frame, int splashWidth, int splashHeight)
{
    const int aboveSplash = (frame.Height() - splashHeight) / 2;
    sBarReading reading;
    if (aboveSplash < 4 || frame.Stats(0, 0, frame.Width(), aboveSplash).darkFraction < 0.99)
        return reading;
    const int left = (frame.Width() - splashWidth) / 2;
    const int y = frame.Height() - kBarAboveBottom - kBarCell / 2;
    const e2e::sRgb first = frame.Pixel(left + kBarCell / 2, y);
    const e2e::sRgb last = frame.Pixel(left + kBarCell * (kBarCells - 1) + kBarCell / 2, y);
    reading.loadingFrame = !Dark(first);
    reading.full = reading.loadingFrame && Near(first, last);
    return reading;
}

std::string Describe(const e2e::sRegionStats& s)
{
    std::ostringstream text;
    text << "mean rgb " << s.meanR << "," << s.meanG << "," << s.meanB << " luma " << s.meanLuma << " stddev "
         << s.lumaStdDev << " dark " << s.darkFraction << " sky " << s.skyFraction;
    return text.str();
}

TEST(ScreensaverLogTest, ErrorLinesAreTheFailuresOnly)
{
    const struct
    {
        const char* line;
        bool error;
    } cases[] = {
        {"Creating terrain... succeeded", false},
        {"Searching for 'data/scene/.terrain' in archive '/tmp/x/.pk'...", false},
        {"cCommonTexture2D::Release : texture 'data/textures/sky/top.tga' released", false},
        {"cCommonFont::Release : font 'data/fonts/default.fnt' released", false},
        {"Destroying window... cWin32Engine::DestroyWindow : No window class of that name is registered.", false},
        {"Creating texture( data/textures/x.tga )... failed", true},
        {"cRenderingPipelineSM20::RenderWater : no water shaders loaded", true},
        {"cCommonRenderer::CreateShader( data/shaders/water.fx ) : line 3: syntax", true},
        {"cImage( logo )::SetEventHandler : inavlid event index 9", true},
        {"Exception: cannot open file", true},
        {"==123==ERROR: AddressSanitizer: heap-use-after-free", true},
        {"engine/scene/x.cpp:10:5: runtime error: signed integer overflow", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorLines(std::string("Win32 engine created\n") + c.line + "\n").size(), c.error ? 1u : 0u)
            << c.line;
}

// Runs the packed screensaver headless in a fresh home under `root`, from the
// working folder root/run, saving every frame in root/frames.
e2e::sChildResult RunPacked(const fs::path& root, bool pixelShaders, int frames)
{
    e2e::sChildSpec spec = e2e::PackedScreensaverSpec(root, root / "run");
    spec.environment["QUORBEL_CAPTURE"] = (root / "frames").string();
    spec.environment["QUORBEL_CAPTURE_EVERY"] = "1";
    spec.environment["QUORBEL_FRAMES"] = std::to_string(frames);
    spec.environment["QUORBEL_SCREEN"] = kScreen;
    spec.environment["QUORBEL_NO_PIXEL_SHADERS"] = pixelShaders ? "0" : "1";
    return e2e::RunChild(spec);
}

// A failed run leaves its log and last frames in the build folder.
void KeepFailedRun(const fs::path& root, const std::string& name)
{
    const fs::path kept = fs::path(QUORBEL_E2E_FAILURES_DIR) / name;
    std::error_code ec;
    fs::remove_all(kept, ec);
    fs::create_directories(kept, ec);
    fs::copy_file(root / "output.txt", kept / "output.txt", ec);
    const std::vector<fs::path> frames = SavedFrames(root / "frames");
    for (size_t i = frames.size() > 3 ? frames.size() - 3 : 0; i < frames.size(); ++i)
        fs::copy_file(frames[i], kept / frames[i].filename(), ec);
    std::printf("log and last frames kept in %s\n", kept.string().c_str());
}

class PackedScreensaverTest : public ::testing::TestWithParam<sPipeline>
{
protected:
    e2e::sChildResult Run() { return RunPacked(m_dir.Path(), GetParam().pixelShaders, kFrames); }

    void TearDown() override
    {
        if (HasFailure())
            KeepFailedRun(m_dir.Path(), GetParam().name);
    }

    testsupport::TempDir m_dir;
};

TEST_P(PackedScreensaverTest, LoadsWithoutErrorsAndRendersTheLandscape)
{
    const e2e::sChildResult result = Run();
    const std::string output = ReadText(m_dir.Path() / "output.txt");
    ASSERT_TRUE(result.started) << result.error;
    ASSERT_FALSE(result.timedOut) << output;
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal << "\n" << output;
    EXPECT_EQ(result.exitCode, 0) << output;

    EXPECT_NE(output.find("Creating terrain... succeeded"), std::string::npos) << output;
    const std::vector<std::string> errors = ErrorLines(output);
    EXPECT_TRUE(errors.empty()) << "first error line: " << (errors.empty() ? "" : errors.front());
    // The extracted archive is deleted on the way out.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "home" / "Documents" / ".pk"));

    const std::vector<fs::path> frames = SavedFrames(m_dir.Path() / "frames");
    ASSERT_GE(frames.size(), static_cast<size_t>(kFrames)) << output;

    int splashWidth = 0, splashHeight = 0;
    ASSERT_TRUE(TgaSize(fs::path(QUORBEL_DATA_DIR) / "textures" / "splash.tga", splashWidth, splashHeight));
    int loadingFrames = 0;
    bool barFull = false;
    bool barPartial = false;
    // From the first loading frame to the first landscape frame the loading
    // screen stays up: no black frame is presented in between.
    std::vector<std::string> blackFrames;
    bool landscapeSeen = false;
    for (const fs::path& path : frames) {
        e2e::cFrameImage frame;
        std::string error;
        ASSERT_TRUE(frame.Load(path.string(), error)) << error;
        const sBarReading bar = ReadBar(frame, splashWidth, splashHeight);
        loadingFrames += bar.loadingFrame ? 1 : 0;
        barFull = barFull || bar.full;
        barPartial = barPartial || (bar.loadingFrame && !bar.full);
        if (loadingFrames == 0 || landscapeSeen || bar.loadingFrame)
            continue;
        if (frame.Stats(0, 0, frame.Width(), frame.Height()).darkFraction > 0.99)
            blackFrames.push_back(path.filename().string());
        else
            landscapeSeen = true;
    }
    EXPECT_GT(loadingFrames, 1);
    EXPECT_TRUE(barPartial) << "no loading frame with a part of the bar filled";
    EXPECT_TRUE(barFull) << "the loading bar never reached its end";
    EXPECT_TRUE(landscapeSeen) << "no landscape frame after the loading screen";
    EXPECT_TRUE(blackFrames.empty()) << blackFrames.size() << " black frames after the loading screen, the first "
                                     << (blackFrames.empty() ? "" : blackFrames.front());

    // The last frame shows the landscape: sky above (trees may hide a part of
    // it), lit and varied ground below.
    e2e::cFrameImage last;
    std::string error;
    ASSERT_TRUE(last.Load(frames.back().string(), error)) << error;
    const int w = last.Width(), h = last.Height();
    const e2e::sRegionStats whole = last.Stats(0, 0, w, h);
    const e2e::sRegionStats top = last.Stats(0, 0, w, h / 5);
    const e2e::sRegionStats bottom = last.Stats(0, h / 2, w, h);
    SCOPED_TRACE(frames.back().filename().string());
    EXPECT_LT(whole.darkFraction, 0.3) << Describe(whole);
    EXPECT_GT(whole.lumaStdDev, 15.0) << Describe(whole);
    EXPECT_GT(top.meanB, top.meanR) << Describe(top);
    EXPECT_GT(top.skyFraction, 0.2) << Describe(top);
    EXPECT_GT(top.skyFraction, bottom.skyFraction) << Describe(top) << "\n" << Describe(bottom);
    EXPECT_LT(bottom.darkFraction, 0.5) << Describe(bottom);
    EXPECT_GT(bottom.meanLuma, 35.0) << Describe(bottom);
    EXPECT_GT(bottom.lumaStdDev, 8.0) << Describe(bottom);
}

INSTANTIATE_TEST_SUITE_P(Pipelines, PackedScreensaverTest,
                         ::testing::Values(sPipeline{"sm20", true}, sPipeline{"ffp", false}),
                         [](const ::testing::TestParamInfo<sPipeline>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The greatest step of the mean colour (red + green + blue over the middle
// columns) from one row to the next in rows [top, bottom), and its row.
struct sRowStep
{
    double size = 0;
    int row = 0;
};

sRowStep LargestRowStep(const e2e::cFrameImage& frame, int top, int bottom)
{
    const int left = frame.Width() / 10, right = frame.Width() * 6 / 10;
    sRowStep largest;
    double previous = 0;
    for (int y = top; y < bottom; ++y) {
        const e2e::sRegionStats s = frame.Stats(left, y, right, y + 1);
        const double mean = s.meanR + s.meanG + s.meanB;
        if (y > top && std::abs(mean - previous) > largest.size)
            largest = {std::abs(mean - previous), y};
        previous = mean;
    }
    return largest;
}

std::string PathKey(const char* point)
{
    std::string key;
    for (int i = 0; i < 4; ++i)
        key += std::string(i ? ", " : "") + point;
    return key;
}

} // namespace

// The fixed-function water is one blended quad: what lies under it shows
// through. From above the west shore, looking straight out to sea, the edge of
// the terrain (x = 0) and the sky box's lower rim would each cross the picture
// as a row; the sea shows no such step.
TEST(PackedScreensaverSeaTest, FixedFunctionSeaShowsNoStraightEdge)
{
    testsupport::TempDir dir;
    const fs::path root = dir.Path();
    // The shipped scene with one path, whose camera stays put; the working
    // folder's file is read before the archive's.
    std::string scene = ReadText(fs::path(QUORBEL_DATA_DIR) / "scene" / ".scene");
    const size_t paths = scene.find("paths {");
    const size_t end = scene.find("\n}\n", paths);
    ASSERT_NE(end, std::string::npos);
    scene.erase(paths, end + 3 - paths);
    scene += "paths {\n\tpath \"sea\" {\n\t\tcameraSpeed\t0.0001\n\t\tcamera {\n\t\t\t" + PathKey("30, 40, 128") +
             "\n\t\t}\n\t\ttarget {\n\t\t\t" + PathKey("-70, 0, 128") + "\n\t\t}\n\t}\n}\n";
    fs::create_directories(root / "run" / "data" / "scene");
    testsupport::WriteFileBytes(root / "run" / "data" / "scene" / ".scene", scene);

    const e2e::sChildResult result = RunPacked(root, false, 12);
    const std::string output = ReadText(root / "output.txt");
    ASSERT_TRUE(result.exited && result.exitCode == 0) << output;
    const std::vector<fs::path> frames = SavedFrames(root / "frames");
    ASSERT_FALSE(frames.empty());
    e2e::cFrameImage last;
    std::string error;
    ASSERT_TRUE(last.Load(frames.back().string(), error)) << error;
    // Below the haze at the horizon and above the clock. Water and fog change
    // by 4 at most from row to row; the terrain's edge stepped by 69, the rim
    // by 28.
    const sRowStep step = LargestRowStep(last, last.Height() * 44 / 100, last.Height() * 85 / 100);
    EXPECT_LT(step.size, 8.0) << "at row " << step.row << " of " << frames.back().filename().string();
    if (HasFailure())
        KeepFailedRun(root, "ffp_sea");
}
