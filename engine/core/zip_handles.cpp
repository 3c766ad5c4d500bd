/*
 * Pools open reader handles of one archive path: Take reuses the handle given back last or opens a
 * new one, and Give keeps at most kMaxIdle idle handles and closes the rest.
 */
#include "core/zip_handles.h"

namespace quorbel {

cZipHandles::~cZipHandles()
{
    for (unzFile handle : m_idle)
        unzClose(handle);
}

unzFile cZipHandles::Take()
{
    if (m_idle.empty())
        return unzOpen(m_path.c_str());
    unzFile handle = m_idle.back();
    m_idle.pop_back();
    return handle;
}

void cZipHandles::Give(unzFile handle)
{
    if (!handle)
        return;
    if (m_idle.size() < kMaxIdle)
        m_idle.push_back(handle);
    else
        unzClose(handle);
}

} // namespace quorbel
