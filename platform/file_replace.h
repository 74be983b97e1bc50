// Replacing a small file's contents all at once (the career's save file).
//
// The new bytes go to a temporary file of a unique name beside the file,
// are flushed to the disk and then take the file's place in one rename, so a
// save that fails part way, a second copy of the game saving at the same
// time or a crash never leave half a file. A name that is a symbolic link
// keeps its link: the file it points to is the one replaced. A file that
// may not be written (read-only) is left as it is.
#pragma once
#include <cstddef>
#include <string>

// The file a path names once its symbolic links are followed (also when the
// last link points to a file that does not exist yet). A link loop, or a
// link that cannot be read, gives the path unchanged.
std::string FollowSymbolicLinks(const std::string& path);

// Writes size bytes as the whole new contents of the file at path (made
// when missing; an existing file keeps its permissions and, where allowed,
// its owner). Returns true when they are on the disk under that name.
// Otherwise nothing under that name has changed, no temporary file is left,
// and *reason (when given) says why.
bool ReplaceFileContents(const std::string& path, const void* bytes, size_t size, std::string* reason);
