#pragma once

#include <string>

#include "core/types.h"

// The program file ends in a 16-byte trailer of four little-endian words:
// reserved, reserved, the offset of the appended ZIP archive, kArchiveMagic.
constexpr quorbel::u32 kArchiveMagic = 0xDEADBEEF;
constexpr quorbel::u32 kArchiveTrailerSize = 16;

// Copies the archive appended to the program file into destination: the bytes
// from its offset up to the file's last four. Returns false, creating
// nothing, when the file does not end in the magic. Throws cException when
// the program cannot be opened, the offset lies outside the file, a symbolic
// link is at destination (it is left as it is, and so is what it points to),
// or a read, write, sync or close fails. The copy is written beside the
// destination and takes its name only when whole: a failure leaves no part
// of it.
bool ExtractAppendedArchive(const std::string& programPath, const std::string& destination);

// Deletes the file ExtractAppendedArchive made. A symbolic link found at its
// name is not the program's and is left, with what it points to: false with
// ERROR_STOPPED_ON_SYMLINK; false with the last error when deleting fails.
bool DeleteExtractedArchive(const std::string& path);
