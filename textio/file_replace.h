#pragma once
// Outputs replaced whole: written to a new file beside the output and renamed over it when
// complete, so that a reader sees the old file or the new one and a killed run leaves the old.

#include <string>

namespace quill {

// Where the bytes of an output at a host path go.
struct OutputPlan {
  bool replace = false;  // through a new file; false: written in place (see planOutput)
  std::string target;    // the file the new one replaces (outputTarget of the path)
};

// The file an output's bytes belong to: the path, or the file a symbolic link at it names.
std::string outputTarget(const std::string& hostPath);
// Replaced through a new file: a regular file with one link, or a name that does not exist
// yet, in a folder this process can write. In place: several hard links, a pipe, a device,
// a folder that cannot be written, a dangling symbolic link.
OutputPlan planOutput(const std::string& hostPath);

// Creates the new file for a target, with the old file's mode (and owner and group where the
// process may set them), and sets newPath to its name; the descriptor, or -1 with errno set.
// Until it is moved into place or removed, an ending signal (INT, TERM, HUP, QUIT) removes it.
int createReplacement(const std::string& target, std::string& newPath);
// Renames a closed new file over its target; false, with errno set and the new file removed,
// when that fails.
bool moveIntoPlace(const std::string& newPath, const std::string& target);
// Removes the new files that a killed run left beside a target. A board's runs make them only
// while they hold the board's lock, so a new file of no live process is a leftover.
void removeLeftoverReplacements(const std::string& target);

// The name prefix of every new file ("." hides it; no DOS name can begin so).
inline constexpr char kReplacementPrefix[] = ".quill-new.";

}  // namespace quill
