#pragma once
// A run-time error: thrown where a failure happens, caught once by the driver's trap.

#include <stdexcept>
#include <string>

namespace quill {

struct RunError : std::runtime_error {
  int number;  // the error's number in the run-time error table
  // Where a file is involved: its name as the parameter file writes it, and the host path it
  // resolved to (empty when the name could not be resolved).
  std::string fileName;
  std::string hostPath;
  long long record = 0;  // a log's read error: the record of the pass being read, from 1
  std::string detail;    // what else the message should say (the other file of a clash)
  RunError(int number, const std::string& message) : std::runtime_error(message), number(number) {}
};

// The message of a run-time error number ("Illegal function call" for 5, ...).
const char* errorMessage(int number);

// Throws the run-time error with this number and its table message.
[[noreturn]] void raiseError(int number);

// The run-time error with this number, naming the file (see noteErrorFile), and what else
// its message should say.
RunError namedError(int number, const std::string& fileName, const std::string& hostPath,
                    const std::string& detail = "");
// Throws that error.
[[noreturn]] void raiseNamedError(int number, const std::string& fileName,
                                  const std::string& hostPath);

// Names the file of an error that names none yet; an error that names one keeps it.
void noteErrorFile(RunError& error, const std::string& fileName, const std::string& hostPath);

}  // namespace quill
