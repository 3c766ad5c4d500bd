/*
 * Counts presented frames and writes them as PNG files. The constructor reads the folder and the
 * interval from the environment once. NextFrame advances the frame number that FileName then
 * formats. WritePNG encodes a whole RGB buffer with libpng into a replacement file, which is
 * committed only after the stream has closed.
 */
#include "frame_capture.h"

#include "platform/windows/win_environment.h"
#include "platform/windows/win_file_replacement.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quorbel::d3d {

namespace {

// 0, or the errno of the failure.
int WritePNGFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb)
{
    // A buffer shorter than width * height * 3 bytes is rejected before the replacement file is
    // constructed, so no file is touched.
    if (rgb.size() < static_cast<size_t>(width) * height * 3)
        return EINVAL;
    winsub::cReplacementFile file(path);
    std::FILE* stream = file.OpenStream();
    if (!stream)
        return file.Error();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    const int encoded =
        png_image_write_to_stdio(&image, stream, 0, rgb.data(), static_cast<png_int_32>(width * 3), nullptr);
    png_image_free(&image);
    // The stream is closed whatever the encode result, and both failures go to Fail before Commit,
    // so Error reports a failure from either step.
    if (std::fclose(stream) != 0)
        file.Fail(errno);
    if (!encoded)
        file.Fail(EIO);
    file.Commit();
    return file.Error();
}

} // namespace

cFrameCapture::cFrameCapture()
{
    // An unset or empty variable leaves m_folder empty, and that is what Enabled tests.
    if (const char* folder = std::getenv("QUORBEL_CAPTURE"); folder && *folder)
    {
        m_folder = folder;
        std::error_code error;
        // The error_code overload keeps a creation failure from throwing. The result is not
        // checked, so a bad folder shows up only when a write fails.
        std::filesystem::create_directories(m_folder, error);
        if (m_folder.back() != '/')
            m_folder += '/';
    }
    m_every = static_cast<uint32_t>(winsub::EnvironmentNumber("QUORBEL_CAPTURE_EVERY", 1.0));
}

bool cFrameCapture::NextFrame()
{
    ++m_frame;
    // The counter advances even when capture is off. With m_every 3, frames 3, 6, 9 … are saved,
    // counted from 1.
    return Enabled() && m_frame % m_every == 0;
}

std::string cFrameCapture::FileName() const
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", m_frame);
    return m_folder + name;
}

bool cFrameCapture::WritePNG(const std::string& path, uint32_t width, uint32_t height,
                             const std::vector<uint8_t>& rgb, int* error)
{
    const int failure = WritePNGFile(path, width, height, rgb);
    if (error)
        *error = failure;
    return failure == 0;
}

} // namespace quorbel::d3d
