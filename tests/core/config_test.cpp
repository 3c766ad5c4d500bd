/*
 * Tests cConfig, which loads a brace-nested text file and returns typed values looked up by dotted
 * key. The fixture writes text to one file in a temporary directory, and warnings go to stdout, so
 * tests capture stdout around Load. LoadError turns a thrown cException into a path-free message
 * so expected strings stay fixed. The cases cover typed getters, fallback defaults, duplicate
 * names, parse errors with their line numbers, vector overflow, integer clamping, missing or empty
 * files, and very deep nesting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/exception.h"
#include "support/temp_dir.h"

using namespace quorbel;

namespace {

const char* const kConfig = R"(// engine settings
video
{
    mode { width 800 height -600 gamma 2.0 scale -0.5 }
    title "demo \q\"
    clear ( 0.1, 0.2 )
    fog (1, -2, 3, 4)
}
/* a second
   top-level node */
sound { volume 0.75 device "default" }
)";

class Config : public testing::Test
{
protected:
    // The name is always engine.cfg, so each call overwrites the file from the call before and
    // returns the same path.
    std::string Write(const std::string& text)
    {
        const std::string path = m_dir.File("engine.cfg");
        testsupport::WriteFileBytes(path, text);
        return path;
    }

    // Returns "(loaded)" when Load does not throw. Stdout is captured and then discarded on both
    // paths, which keeps the capture balanced and keeps warnings out of the test output.
    std::string LoadError(const std::string& text)
    {
        const std::string path = Write(text);
        cConfig config;
        testing::internal::CaptureStdout();
        try {
            config.Load(path.c_str());
        } catch (const cException& e) {
            testing::internal::GetCapturedStdout();
            const std::string message = e.GetMessage();
            // A message that does not begin with the path is returned unchanged, for example the
            // quoted "'…' is empty" message in MissingFiles.
            return message.compare(0, path.size(), path) == 0 ? "<file>" + message.substr(path.size()) : message;
        }
        testing::internal::GetCapturedStdout();
        return "(loaded)";
    }

    // Lives as long as the fixture, so every file a test writes sits in one directory.
    testsupport::TempDir m_dir;
};

} // namespace

TEST_F(Config, TypedGettersByDottedKey)
{
    const std::string path = Write(kConfig);
    cConfig config;
    testing::internal::CaptureStdout();
    config.Load(path.c_str());
    // Warnings carry the path and the line in parentheses: clear has 2 of 4 components, so 2 are
    // reported missing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), path + "( 6 ) warning : vector is missing 2 components\n");
    EXPECT_STREQ(config.GetName(), path.c_str());

    EXPECT_EQ(config.GetInt("video.mode.width", 1), 800);
    EXPECT_EQ(config.GetInt("video.mode.height", 1), -600);
    EXPECT_FLOAT_EQ(config.GetFloat("video.mode.gamma", 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(config.GetFloat("video.mode.scale", 1.0f), -0.5f);
    EXPECT_FLOAT_EQ(config.GetFloat("sound.volume", 1.0f), 0.75f);
    EXPECT_EQ(config.GetString("sound.device", "x"), "default");
    EXPECT_EQ(config.GetString("video.title", "x"), "demo \\q\\");
    // Shorter vector getters read the leading components of the same four-component entry.
    EXPECT_EQ(config.GetVector4("video.fog", {}), sVector4(1.0f, -2.0f, 3.0f, 4.0f));
    EXPECT_EQ(config.GetVector3("video.fog", {}), sVector3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(config.GetVector2("video.fog", {}), sVector2(1.0f, -2.0f));
    // Components missing from the source read back as zero.
    EXPECT_EQ(config.GetVector4("video.clear", {}), sVector4(0.1f, 0.2f, 0.0f, 0.0f));
    // Empty key segments are ignored, whether they come from doubled, leading or trailing dots.
    EXPECT_EQ(config.GetInt("video..mode.width", 1), 800);
    EXPECT_EQ(config.GetInt(".video.mode.width.", 1), 800);
}

TEST_F(Config, DefaultsForMissingOrMistypedEntries)
{
    const std::string path = Write(kConfig);
    cConfig config;
    testing::internal::CaptureStdout();
    config.Load(path.c_str());
    testing::internal::GetCapturedStdout();

    // width is an integer, gamma a float: neither answers the other getter.
    EXPECT_FLOAT_EQ(config.GetFloat("video.mode.width", 9.0f), 9.0f);
    EXPECT_EQ(config.GetInt("video.mode.gamma", 9), 9);
    // An integer entry is not converted to a string, and a string is not converted to a vector.
    EXPECT_EQ(config.GetString("video.mode.width", "d"), "d");
    EXPECT_EQ(config.GetVector2("video.title", {5.0f, 6.0f}), sVector2(5.0f, 6.0f));
    // Covers an absent entry, a misspelt node, case-sensitive lookup, a node named as an entry, an
    // empty key, dots only, and a bare entry name without its node.
    for (const char* key : {"video.mode.depth", "video.modes.width", "VIDEO.mode.width", "video.mode", "", "..", "width"})
        EXPECT_EQ(config.GetInt(key, 7), 7) << key;
    EXPECT_EQ(config.GetInt(nullptr, 7), 7);
}

TEST_F(Config, ManyKeysInOneBlockAndALoadThatReplacesTheFirst)
{
    std::string text = "block {\n";
    // 400 lines of two entries each, k<i> and K<i>, so the two names differ only in case and one
    // block holds 800 values.
    for (int i = 0; i < 400; ++i)
        text += "  k" + std::to_string(i) + " " + std::to_string(i) + " K" + std::to_string(i) + " -" +
                std::to_string(i) + "\n";
    // A node and an entry of one name are both kept.
    text += "  k0 { inner 1.5 }\n}\n";
    const std::string path = Write(text);
    cConfig config;
    config.Load(path.c_str());
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(config.GetInt(("block.k" + std::to_string(i)).c_str(), 9999), i);
        EXPECT_EQ(config.GetInt(("block.K" + std::to_string(i)).c_str(), 9999), -i);
    }
    EXPECT_FLOAT_EQ(config.GetFloat("block.k0.inner", 0.0f), 1.5f);
    EXPECT_EQ(LoadError(text + "block { }"),
              "<file>( 404 ) error : config node 'root::block' has already been defined");
    EXPECT_EQ(LoadError(text.substr(0, text.size() - 2) + " k399 0 }"),
              "<file>( 403 ) error : config entry 'block::k399' has already been defined");

    // Write reuses engine.cfg. The second Load replaces the whole tree, so block.k1 falls back to
    // 0.
    config.Load(Write("other { k1 5 }").c_str());
    EXPECT_EQ(config.GetInt("other.k1", 0), 5);
    EXPECT_EQ(config.GetInt("block.k1", 0), 0);
}

TEST_F(Config, LoadErrors)
{
    struct sCase
    {
        std::string text;
        std::string error;
    };
    // Top-level duplicates are named under root, and nested ones under their parent node. Unclosed
    // strings, vectors and nodes are reported at the line where the file ends.
    const std::vector<sCase> cases = {
        {"width 800", "<file>( 1 ) error : entries are not allowed outside config nodes"},
        {"a { b 1 b 2 }", "<file>( 1 ) error : config entry 'a::b' has already been defined"},
        {"a { }\n a { }", "<file>( 2 ) error : config node 'root::a' has already been defined"},
        {"a { b { } b { } }", "<file>( 1 ) error : config node 'a::b' has already been defined"},
        {"a { b }", "<file>( 1 ) error : unexpected '}'"},
        {"a { b - x }", "<file>( 1 ) error : unexpected 'x'"},
        {"a { b 1 }\n}", "<file>( 2 ) error : identifier expected, found '}'"},
        {"a { 5 }", "<file>( 1 ) error : identifier expected, found '5'"},
        {"a {\n b 1\n", "<file>( 2 ) error : unexpected end of file; '}' expected"},
        {"a { b (1, 2", "<file>( 1 ) error : unexpected end of file; ')' expected"},
        {"a { s \"open }", "<file>( 1 ) error : unexpected end of file, missing \"."},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(LoadError(c.text), c.error) << c.text;
}

TEST_F(Config, VectorOverflowWarnsAndGoesOn)
{
    // The fifth component is dropped with a warning and parsing goes on, so the entry w after the
    // vector is still read.
    const std::string path = Write("a { v (1, 2, 3, 4, 5) w 3 }");
    cConfig config;
    testing::internal::CaptureStdout();
    config.Load(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), path + "( 1 ) warning : vector overflow; 4d vector expected\n");
    EXPECT_EQ(config.GetVector4("a.v", {}), sVector4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(config.GetInt("a.w", 0), 3);
}

TEST_F(Config, IntegersKeepTheirSignAtTheLimits)
{
    const struct
    {
        const char* text;
        s32 value;
    } cases[] = {
        {"-2147483648", INT32_MIN}, {"- 2147483647", -INT32_MAX}, {"2147483647", INT32_MAX},
        {"-2147483649", INT32_MIN}, {"2147483648", INT32_MAX},      {"-0", 0},
    };
    for (const auto& c : cases) {
        // Each case writes a fresh file and loads it into a new cConfig, and the float entry after
        // x checks that parsing went on.
        const std::string path = Write(std::string("limits { x ") + c.text + " y -1.5 }\n");
        cConfig config;
        config.Load(path.c_str());
        EXPECT_EQ(config.GetInt("limits.x", 7), c.value) << c.text;
        EXPECT_EQ(config.GetFloat("limits.y", 7.0f), -1.5f) << c.text;
    }
}

TEST_F(Config, MissingFiles)
{
    cConfig config;
    try {
        // A null name throws before any file is touched.
        config.Load(nullptr);
        FAIL();
    } catch (const cException& e) {
        EXPECT_STREQ(e.GetMessage(), "bad file name");
    }
    const std::string missing = m_dir.File("none.cfg");
    EXPECT_THROW(config.Load(missing.c_str()), cException);
    // An empty file throws with the quoted path, which LoadError leaves as it is because the
    // message starts with a quote.
    EXPECT_EQ(LoadError(""), "'" + m_dir.File("engine.cfg") + "' is empty");
}

TEST_F(Config, DeepNestingIsReadAndReleasedWithoutRecursion)
{
    // 300000 nested nodes. A parse or teardown that recursed once per level could exhaust the
    // stack at this depth.
    constexpr int kDepth = 300000;
    std::string text;
    text.reserve(kDepth * 5);
    for (int i = 0; i < kDepth; ++i)
        text += "a { ";
    text += "x 1 ";
    for (int i = 0; i < kDepth; ++i)
        text += "} ";
    const std::string path = Write(text);
    auto config = std::make_unique<cConfig>();
    config->Load(path.c_str());
    // The tree has only a-nodes, so a.a.a.b is absent and the default comes back.
    EXPECT_EQ(config->GetInt("a.a.a.b", 7), 7);
    // Loading again drops the old tree first; then the object goes.
    config->Load(path.c_str());
    config.reset();
}
