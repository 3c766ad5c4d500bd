#pragma once

#include <filesystem>

#include "child_process.h"

namespace e2e {

// A /S run of the packed screensaver kept to itself: a fresh home, documents
// and registry under root, its output in root/output.txt, headless without
// sound, and the test program's leak suppressions. Makes root/home and the
// working folder; callers add the screen, pipeline, frames and captures.
sChildSpec PackedScreensaverSpec(const std::filesystem::path& root, const std::filesystem::path& workingFolder);

} // namespace e2e
