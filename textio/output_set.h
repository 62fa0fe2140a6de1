#pragma once
// The run's outputs as one transaction: each output is decided once (replaced through a new
// file beside it, or written in place), its new file is written and synced, and every new file
// whose writing finished is renamed into place at one moment, the commit. A reader sees the old
// file or the new one; a run that fails or is killed leaves every unfinished output as it was.

#include <sys/stat.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "textio/run_error.h"
#include "textio/text_ops.h"

namespace quill {

struct OutputFile {
  Text name;                 // as the caller gave it, for the messages
  std::string path;          // the host path it resolved to
  std::string target;        // the file its bytes belong to: the path, or what a trusted link names
  bool replace = false;      // through a new file; false: written in place
  std::string newPath;       // the new file, until it is renamed or removed
  int fd = -1;               // the new file, open and locked until it is renamed or removed
  bool finished = false;     // written whole and synced (with the old file's mode and owner)
  std::future<int> syncing;  // the new file's sync, under way: its error number, or 0
  bool committed = false;    // the new file is in place, or (in place) its writing finished
  bool begun = false;        // in place: its writing has begun, so its old bytes are gone
  bool hadOld = false;       // a file stood at the target when the output was decided
  struct stat old {};        // that file, whose mode, owner and group the new file takes
  // The syncs of what was written so far, begun while the writing goes on (see noteWritten),
  // in the order they began, and the bytes written since the last one began.
  std::vector<std::future<int>> syncsAhead;
  std::uint64_t unsynced = 0;
};

struct OutputSet {
  std::vector<OutputFile> outputs;
  bool syncAhead = false;  // new files begin syncing as they are written (see noteWritten)
};

// What a run that did not complete left of its outputs, for the line that says so.
struct OutputsLeft {
  std::vector<Text> asTheyWere;  // unfinished, and untouched: the previous file, or none
  std::vector<Text> inPart;      // unfinished and written in place: the old bytes are gone
  std::vector<RunError> errors;  // what failed while the finished ones were put in place
};

// The output at a host path, deciding it first when it is new to the set. A symbolic link at
// the name (or along its chain) is followed only when it belongs to this process's user, to
// the owner of its folder, or to root; any other is error 75 naming the link. It is written
// in place when a new file could not carry what the old one has (its owner or group), when
// the folder forbids new files, or for several hard links, a pipe or a device; an in-place
// output that cannot be written is refused now. A replacement's new file is made now. With
// mayReplace false it is written in place whatever it is (an append to an existing file).
OutputFile& planOutput(OutputSet& set, const Text& name, const std::string& hostPath,
                       bool mayReplace = true);
// The output already decided for a host path, or null.
OutputFile* findOutput(OutputSet& set, const std::string& hostPath);

// The output's writing is complete: its new file given the old file's mode, owner and group,
// and its sync begun on a thread of its own, so that the run goes on while the disk writes.
// The output is finished once its sync is found done (by awaitOutput or the commit). Raises
// the output's error when a step fails; it then stays unfinished.
void finishOutput(OutputFile& output);
// Waits for the output's syncs, if any is under way; raises the error of one that failed, and
// the output then stays unfinished.
void awaitOutput(OutputFile& output);
// Counts n more bytes written to the new file of the output at a host path. With the set's
// syncAhead, past some hundreds of KB since the last, a sync of what is written begins on a
// thread of its own (a few at most under way), so that the disk takes the file in while the
// run writes the rest and the sync at its finish waits for only the last part. The error
// number of an earlier such sync that failed, or 0.
int noteWritten(OutputSet& set, const std::string& hostPath, std::size_t n);
// Empties an unfinished replacement's new file for a fresh write.
void restartOutput(OutputFile& output);

// Settles every sync under way, renames every finished new file into place, with the ending
// signals held, then syncs each folder renamed into; removes every unfinished one. Raises the
// first failure once all are done (a sync or a rename that fails leaves that output as it
// was).
void commitOutputs(OutputSet& set);
// What commitOutputs leaves unfinished, named.
OutputsLeft outputsLeft(const OutputSet& set);

// Removes what killed runs left in a folder: files of the new files' name pattern that belong
// to this process's user, are regular, have not changed for an hour, and are not locked by a
// live run (every run locks its new files until they are in place).
void removeLeftovers(const std::string& folder);

// The folder of a host path ("." for a bare name).
std::string folderOf(const std::string& hostPath);

// The name prefix of every new file ("." hides it; no DOS name can begin so).
inline constexpr char kReplacementPrefix[] = ".quill-new.";

}  // namespace quill
