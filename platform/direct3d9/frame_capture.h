#pragma once
// Saves presented frames as PNG files when QUORBEL_CAPTURE names a folder
// (made when missing; every frame, or every N-th with QUORBEL_CAPTURE_EVERY=N):
// the files are "frame_000001.png", "frame_000002.png", ... numbered by
// presented frame.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorbel::d3d {

class cFrameCapture
{
public:
    // Reads the environment.
    cFrameCapture();

    bool Enabled() const { return !m_folder.empty(); }
    // Counts a presented frame; true when this frame is to be saved.
    bool NextFrame();
    // The file name for the frame counted last.
    std::string FileName() const;
    // Writes RGB pixels (rows top first) as a PNG file, which replaces any
    // file of that name only once it is whole; false on failure, with its
    // errno in error when given.
    static bool WritePNG(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                         int* error = nullptr);
    // True the first time only, so that a failing folder is reported once.
    bool FirstFailure() { return !std::exchange(m_failed, true); }

private:
    std::string m_folder;
    uint32_t m_every = 1;
    uint32_t m_frame = 0;
    bool m_failed = false;
};

} // namespace quorbel::d3d
