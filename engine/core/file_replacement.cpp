/*
 * Writes a file's new content to a temporary stream and moves it into place on Commit. The
 * constructor creates the winsub replacement at the resolved disk path and attaches its stream to
 * a cHDDFile, which then owns closing it. Callers write through GetFile and then call Finish or
 * Commit. Errors the file collected reach the replacement through Fail, and Failed turns the
 * replacement's error code into a cException.
 */
#include "core/file_replacement.h"

#include <cstring>

#include "core/disk_path.h"
#include "core/engine.h"
#include "core/exception.h"
#include "core/file_system.h"
#include "win_file_replacement.h"

namespace quorbel {

std::string FileSystemPath(const std::string& name)
{
    const char* working = g_pFileSystem ? g_pFileSystem->GetWorkingDirectory() : nullptr;
    return InWorkingFolder(working ? working : "", name);
}

cFileReplacement::cFileReplacement(std::string target) : m_target(std::move(target))
{
    m_replacement = std::make_unique<winsub::cReplacementFile>(ResolveDiskPath(FileSystemPath(m_target)));
    std::FILE* stream = m_replacement->OpenStream();
    if (!stream)
        ThrowException("failed to open file '%s' for writing : %s", m_target.c_str(),
                       std::strerror(m_replacement->Error()));
    m_file.Attach(stream, m_target.c_str());
}

cFileReplacement::~cFileReplacement() = default;

IFile* cFileReplacement::GetFile()
{
    return &m_file;
}

const std::string& cFileReplacement::GetTarget() const
{
    return m_target;
}

const std::string& cFileReplacement::GetTemporaryPath() const
{
    return m_replacement->TemporaryPath();
}

void cFileReplacement::Finish()
{
    // The flag is set only after the close, so a second call skips closing and only checks the
    // stored error again, throwing again after a failure.
    if (!m_finished) {
        m_file.Flush();
        const s32 error = m_file.Close();
        if (error != 0)
            m_replacement->Fail(error);
        m_replacement->Finish();
        m_finished = true;
    }
    if (m_replacement->Error() != 0)
        Failed();
}

void cFileReplacement::Commit()
{
    Finish();
    if (!m_replacement->Commit())
        Failed();
}

bool cFileReplacement::IsCommitted() const
{
    return m_replacement->IsCommitted();
}

std::string cFileReplacement::ReasonOf(const cException& e)
{
    const std::string message = e.GetMessage();
    const std::size_t at = message.rfind(" : ");
    // rfind takes the last separator, so a " : " inside the target name stays out: "failed to
    // write file 'a : b' : No space" gives "No space". With no separator the whole message is
    // returned.
    return at == std::string::npos ? message : message.substr(at + 3);
}

void cFileReplacement::Failed() const
{
    ThrowException("failed to write file '%s' : %s", m_target.c_str(), std::strerror(m_replacement->Error()));
}

} // namespace quorbel
