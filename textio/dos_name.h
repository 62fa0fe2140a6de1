#pragma once
// Maps a DOS file name from the parameter file onto this system's file names.

#include <string>

#include "textio/text_ops.h"

namespace quill {

// Refuses a name DOS would refuse (error 52 for an empty name, 64 for a bad character or a
// colon anywhere but after a leading drive letter) and returns the host path: "\" and "/"
// separate directories, the drive letter is dropped, and a component missing in its exact
// case is matched case-insensitively against the directory that holds it.
std::string hostPath(const Text& dosName);

}  // namespace quill
