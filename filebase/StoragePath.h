#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Path helpers of the project storage. Stored paths may use '\' or '/'; new paths are
// built with '/'.

// folder + '/' + name, without doubling a separator that the folder already ends with.
std::string JoinPath(std::string_view folder, std::string_view name);

// The part of a path before its last '\' or '/', or an empty text when there is none.
std::string FolderOfPath(std::string_view path);

// True for a name that stays one folder entry: not empty, not "." or "..", and free of
// separators and zero bytes. Drive keys and project names must be such names, because
// folders named after them are created and deleted recursively.
bool IsPlainName(std::string_view name);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(const std::string& path);

// Deletes a folder with everything in it (links are removed, never followed); true
// when nothing is left at the path.
bool DeleteFolderTree(const std::string& path);

bool PathExists(const std::string& path);

// Renames the file to path + ".damaged" (or ".damaged1", ".damaged2", ... when taken),
// never replacing anything; the new path, or an empty text when it could not be moved.
std::string MoveAside(const std::string& path);

// Copies a file as stored over the target; copying a file onto itself succeeds
// without touching it.
bool CopyStoredFile(const std::string& source, const std::string& target);
