#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/types.h"

namespace soundtest {

using quorbel::f32;
using quorbel::u16;
using quorbel::u32;

// A PCM WAV file with a sine tone.
struct sWaveSpec
{
    u16 channels = 1;
    u16 bits = 16;
    u32 sampleRate = 22050;
    u32 frames = 2205;
    f32 frequency = 440.0f;
    // Written as a "LIST" chunk between "fmt " and "data" when not empty.
    std::string extraChunk;
    // The extensible format chunk (tag 0xFFFE) with this sub-format tag.
    u16 extensibleSubFormat = 0;
};
std::string MakeWave(const sWaveSpec& spec);

// An Ogg Vorbis file with a sine tone of the given length.
std::string EncodeOgg(int channels, int sampleRate, f32 seconds, f32 frequency = 440.0f);

// Little-endian field writers for hand-made files.
void PutU16(std::string& out, u16 value);
void PutU32(std::string& out, u32 value);

// A file system over named blocks of memory; only the operations the sound
// code uses do something.
class cFakeFileSystem : public quorbel::IFileSystem
{
public:
    void Add(const std::string& name, std::string bytes) { m_files[name] = std::move(bytes); }
    int OpenMemoryFiles() const { return m_openMemoryFiles; }

    void SetWorkingDirectory(const char* path) override { m_workingDirectory = path ? path : ""; }
    const char* GetWorkingDirectory() override { return m_workingDirectory.c_str(); }
    quorbel::IFile* OpenFile(void* data, u32 size) override;
    quorbel::IFile* OpenFile(const char*, const char*) override { return nullptr; }
    quorbel::IFile* OpenFile(const char* path) override;
    quorbel::IFile* OpenCompressedFile(const char*, const char*, u32) override { return nullptr; }
    bool CopyFile(const char*, const char*, u32) override { return false; }
    bool RenameFile(const char*, const char*) override { return false; }
    bool DeleteFile(const char*) override { return false; }
    bool EraseFolder(const char*) override { return false; }
    bool CreateFolder(const char*, u32) override { return false; }
    bool AddArchive(const char*, u32) override { return false; }
    bool RemoveArchive(const char*) override { return false; }
    quorbel::IFileList* ListFilesRecursive(const char*, const char*) override { return nullptr; }
    quorbel::IFileList* ListFiles(const char*, const char*) override { return nullptr; }
    bool FileExists(const char* path) override { return path && m_files.count(path) > 0; }

private:
    friend class cFakeFile;
    std::map<std::string, std::string> m_files;
    std::string m_workingDirectory;
    int m_openMemoryFiles = 0;
};

// Reads a 16-bit PCM WAV file as written by the wave output: channels and
// interleaved samples (empty when the file is not such a file).
struct sPcm16
{
    int channels = 0;
    std::vector<short> samples;
};
sPcm16 ReadPcm16Wave(const std::string& bytes);

} // namespace soundtest
