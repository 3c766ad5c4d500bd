/*
 * Tests for cException formatting and for cLog, which writes an HTML page: a header naming the
 * file, one font-coloured entry per Print, and a closing tail. Header rebuilds the exact header
 * bytes, so the tests compare whole files. A log drops text until it is opened and escapes markup
 * in both the name and the messages. It closes the previous file when opened again and writes the
 * tail on Close or destruction. Log and LogError write to the global g_Log and echo the unescaped
 * text on stdout.
 */
#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/log.h"
#include "core/version.h"
#include "support/temp_dir.h"

using namespace quorbel;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

// The bytes the log writes on opening: the name appears in both the title and the heading, with
// the engine version below.
std::string Header(const std::string& name)
{
    return "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\n"
           "<title>" + name + "</title>\n"
           "<body bgcolor=\"#565656\">\n"
           "<pre>\n"
           "<h2><font color=\"#FF9900\" size=\"+2\" style=\"font-style:italic\">" + name + "</font></h2>\n"
           "<font color=\"#DDDDDD\">" + std::string(g_EngineVersion) + "</font>\n"
           "<font color=\"#CCCCCC\">----------------------------------------------------------</font>\n";
}

// The tail is written once, when the log closes.
const std::string kTail = "</pre>\n</body>\n";

} // namespace

TEST(Exception, FormatsAndCutsAt4096)
{
    try {
        ThrowException("cThing::Do : %s %d", "bad", 7);
        // FAIL makes the test fail if ThrowException ever returns.
        FAIL();
    } catch (const cException& e) {
        EXPECT_STREQ(e.GetMessage(), "cThing::Do : bad 7");
    }
    const std::string longText(5000, 'x');
    try {
        // A 5000-character message keeps only its first 4095 characters.
        ThrowException("%s", longText.c_str());
    } catch (const cException& e) {
        EXPECT_EQ(std::string(e.GetMessage()), longText.substr(0, 4095));
    }
}

TEST(Log, FileBytesHeaderEntriesAndTail)
{
    TempDir dir;
    // The name stands in the page's title: its markup characters are escaped.
    const std::string name = dir.File("a&<b>.html");
    const std::string title = dir.File("a&amp;&lt;b&gt;.html");
    cLog log;
    EXPECT_FALSE(log.IsOpen());
    // Text printed before Open is dropped, not kept for later.
    log.Print("dropped\n");
    ASSERT_TRUE(log.Open(name.c_str()));
    EXPECT_TRUE(log.IsOpen());
    log.Print("plain %d\n", 1);
    log.Print(sColor(u8{0}, u8{0}, u8{255}, u8{255}), "blue\n");
    // Float colours become bytes first: 1.0 gives FF, 0.78 gives 198 (C6) and 0.25 gives 63 (3F).
    // An entry printed without a colour uses C6C6C6.
    log.Print(sColor(1.0f, 0.78f, 0.25f, 1.0f), "<vertex> & more\n");
    log.Close();
    log.Close(); // a closed log writes nothing
    EXPECT_EQ(ReadFileBytes(name), Header(title) +
                                       "<font color=\"#C6C6C6\">plain 1\n</font>"
                                       "<font color=\"#00FF\">blue\n</font>"
                                       "<font color=\"#FFC63F\">&lt;vertex&gt; &amp; more\n</font>" +
                                       kTail);
}

TEST(Log, ReopenClosesTheOldFileAndDestructorWritesTail)
{
    TempDir dir;
    const std::string first = dir.File("1.html");
    const std::string second = dir.File("2.html");
    {
        cLog log;
        ASSERT_TRUE(log.Open(first.c_str()));
        // Opening again closes the first file, which then holds only the header and the tail. The
        // destructor closes the second file.
        ASSERT_TRUE(log.Open(second.c_str()));
        log.Print("x");
    }
    EXPECT_EQ(ReadFileBytes(first), Header(first) + kTail);
    EXPECT_EQ(ReadFileBytes(second), Header(second) + "<font color=\"#C6C6C6\">x</font>" + kTail);
}

TEST(Log, OpenFailureLeavesTheLogClosed)
{
    cLog log;
    // Open returns false when the folder does not exist, and the log stays closed.
    EXPECT_FALSE(log.Open("/nonexistent-folder/x/y.html"));
    EXPECT_FALSE(log.IsOpen());
}

TEST(Log, GlobalLogGetsMessagesVerbatimOnStdout)
{
    TempDir dir;
    const std::string name = dir.File("g.html");
    ASSERT_TRUE(g_Log.Open(name.c_str()));
    testing::internal::CaptureStdout();
    // The stdout copy is verbatim, so "%" and "<" pass through. The file copy is escaped, and
    // LogError uses the colour FFC63F.
    Log("%s", "100% <ok>\n");
    LogError("warn %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% <ok>\nwarn 2\n");
    g_Log.Close();
    EXPECT_EQ(ReadFileBytes(name), Header(name) +
                                       "<font color=\"#C6C6C6\">100% &lt;ok&gt;\n</font>"
                                       "<font color=\"#FFC63F\">warn 2\n</font>" +
                                       kTail);
}
