// The program file with its appended ZIP archive: the trailer is read and the
// archive copied out as the screensaver does; then the archive (or, when
// there is no trailer, the input itself) is registered with the file system
// and every member read through the lookup the readers use.
#include <minizip/unzip.h>

#include <string>
#include <vector>

#include "archive_extractor.h"
#include "fuzz_support.h"

using namespace quorbel;

namespace {

constexpr int kMaxMembers = 64;

std::vector<std::string> MemberNames(const std::string& archive)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen(archive.c_str());
    if (!zip)
        return names;
    for (int result = unzGoToFirstFile(zip); result == UNZ_OK && names.size() < kMaxMembers;
         result = unzGoToNextFile(zip)) {
        unz_file_info info;
        char name[256] = {};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.push_back(name);
    }
    unzClose(zip);
    return names;
}

void ReadMembers(const std::string& archive)
{
    IFileSystem& fileSystem = fuzz::cFuzzFiles::Get().FileSystem();
    if (!fileSystem.AddArchive(archive.c_str(), 0))
        return;
    for (const std::string& name : MemberNames(archive)) {
        fuzz::Refusable([&] {
            tFilePtr file(fileSystem.OpenFile(name.c_str()));
            if (!file)
                return;
            u8 head[16];
            file->Read(head, 1, sizeof(head));
            file->Seek(3, SEEK_ORIGIN_CURRENT);
            std::unique_ptr<u8[]> all = file->ReadAll();
            std::string text;
            file->Seek(0, SEEK_ORIGIN_BEGIN);
            file->ReadString(text);
        });
    }
    fileSystem.RemoveArchive(archive.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzFiles& files = fuzz::cFuzzFiles::Get();
    files.Write("program", data, size);
    bool extracted = false;
    fuzz::Refusable([&] { extracted = ExtractAppendedArchive(files.Path("program"), files.Path("data.zip")); });
    ReadMembers(files.Path(extracted ? "data.zip" : "program"));
    return 0;
}
