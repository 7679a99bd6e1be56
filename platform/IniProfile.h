#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The profile functions that settings and language files are read and written with.
// Every call opens, reads or rewrites and closes the file; nothing is held open.

// Reads a key into a buffer of bufferChars characters: the value (or the default when
// the file, section or key is missing) is cut to bufferChars - 1 UTF-16 units, never
// inside a character. A bufferChars of 0 gives an empty text.
std::string ProfileGetString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferChars,
                             const std::string& path);

// Every key of a section with its value, in file order (a repeated key is listed again;
// ProfileGetString answers with the first); empty when the file or section is missing.
std::vector<std::pair<std::string, std::string>> ProfileGetSection(std::string_view section,
                                                                   const std::string& path);

// Writes a key, creating the file and the section when missing and keeping the rest of
// the file as it was. The file is replaced atomically, so a crash never leaves half a
// settings file. Returns false when the file cannot be written.
bool ProfileWriteString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);

// How many times this process has written the file at path through ProfileWriteString;
// readers that keep a file's contents compare it to know when to read again.
uint64_t ProfileWriteCount(const std::string& path);
