/*
 * Formats printf-style messages and writes each one into g_Log's HTML file as a coloured font
 * entry, escaped and flushed at once. Open writes the page head and Close writes the closing tags,
 * so the page is complete only after Close, which the destructor also calls. Log and LogError also
 * echo to standard output, and they print there even when no log file is open.
 */
#include "core/log.h"

#include <cstdarg>
#include <string>

#include "core/version.h"

namespace quorbel {

cLog g_Log;

namespace {

// vsnprintf cuts messages longer than 4095 characters.
constexpr int kMaxMessage = 4096;

// '&', '<' and '>' would otherwise be taken as markup by the page.
std::string EscapeHtml(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p; break;
        }
    }
    return out;
}

void FormatV(char (&buffer)[kMaxMessage], const char* format, va_list args)
{
    // Set first so that a failing vsnprintf leaves an empty string rather than stale stack bytes.
    buffer[0] = '\0';
    std::vsnprintf(buffer, sizeof(buffer), format, args);
}

void LogWithColor(const sColor& color, const char* format, va_list args)
{
    char message[kMaxMessage];
    FormatV(message, format, args);
    // Standard output that failed once (a reader that went away) is left.
    if (!std::ferror(stdout)) {
        std::fputs(message, stdout);
        std::fflush(stdout);
    }
    // The text goes through "%s" so that a '%' in the already formatted message is not read as a
    // format again.
    g_Log.Print(color, "%s", message);
}

} // namespace

cLog::~cLog()
{
    // Not through the virtual Close: the object is being destroyed.
    cLog::Close();
}

bool cLog::Open(const char* fileName)
{
    // Closing first ends any previous file with its tail before a new file is opened.
    Close();
    if (!fileName)
        return false;
    m_file = std::fopen(fileName, "wt");
    if (!m_file)
        return false;
    const std::string title = EscapeHtml(fileName);
    std::fprintf(m_file, "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\n");
    std::fprintf(m_file, "<title>%s</title>\n", title.c_str());
    // 86 in hex is 56, so the background is #565656.
    std::fprintf(m_file, "<body bgcolor=\"#%X%X%X\">\n", 86, 86, 86);
    std::fprintf(m_file, "<pre>\n");
    std::fprintf(m_file, "<h2><font color=\"#FF9900\" size=\"+2\" style=\"font-style:italic\">%s</font></h2>\n",
                 title.c_str());
    std::fprintf(m_file, "<font color=\"#DDDDDD\">%s</font>\n", g_EngineVersion);
    std::fprintf(m_file, "<font color=\"#CCCCCC\">----------------------------------------------------------</font>\n");
    std::fflush(m_file);
    return true;
}

void cLog::WriteTail()
{
    std::fputs("</pre>\n", m_file);
    std::fputs("</body>\n", m_file);
}

void cLog::Close()
{
    if (!m_file)
        return;
    WriteTail();
    std::fclose(m_file);
    m_file = nullptr;
}

void cLog::Release()
{
    delete this;
}

bool cLog::IsOpen()
{
    return m_file != nullptr;
}

void cLog::WriteEntry(const sColor& color, const char* message)
{
    // The message is escaped so its text cannot break the markup. No line break is added, so
    // entries run together unless a message ends in one.
    std::fprintf(m_file, "<font color=\"#%X%X%X\">%s</font>", color.r, color.g, color.b, EscapeHtml(message).c_str());
    std::fflush(m_file);
}

void cLog::Print(const char* format, ...)
{
    if (!m_file)
        return;
    char message[kMaxMessage];
    va_list args;
    va_start(args, format);
    FormatV(message, format, args);
    va_end(args);
    WriteEntry(sColor(u8{198}, u8{198}, u8{198}, u8{255}), message);
}

void cLog::Print(const sColor& color, const char* format, ...)
{
    if (!m_file)
        return;
    char message[kMaxMessage];
    va_list args;
    va_start(args, format);
    FormatV(message, format, args);
    va_end(args);
    WriteEntry(color, message);
}

void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogWithColor(sColor(0.78f, 0.78f, 0.78f, 1.0f), format, args);
    va_end(args);
}

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogWithColor(sColor(1.0f, 0.78f, 0.25f, 1.0f), format, args);
    va_end(args);
}

} // namespace quorbel
