/*
 * Turns an error number into a RunError, taking its text from a fixed table and attaching the file
 * involved. namedError only builds the error, so a caller can hold it and throw it later, as
 * commitOutputs does with its first failure; the raise functions throw at once.
 */
#include "textio/run_error.h"

#include <unistd.h>

namespace quill {

namespace {
struct ErrorEntry {
  int number;
  const char* message;
};
constexpr ErrorEntry kErrors[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {70, "Permission denied"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};
}  // namespace

const char* errorMessage(int number) {
  for (const auto& e : kErrors)
    if (e.number == number) return e.message;
  // A number the table lacks still gets a text, and the error keeps that number.
  return "Unprintable error";
}

void raiseError(int number) { throw RunError(number, errorMessage(number)); }

void noteErrorFile(RunError& error, const std::string& fileName, const std::string& hostPath) {
  if (!error.fileName.empty()) return;
  error.fileName = fileName;
  error.hostPath = hostPath;
  char here[4096];
  // With the working directory /home/a, out.txt becomes /home/a/out.txt. When getcwd fails, the
  // path stays relative as given.
  if (!hostPath.empty() && hostPath[0] != '/' && getcwd(here, sizeof here))
    error.hostPath = std::string(here) + (here[1] == '\0' ? "" : "/") + hostPath;  // "/" alone
}

RunError namedError(int number, const std::string& fileName, const std::string& hostPath,
                    const std::string& detail) {
  RunError error(number, errorMessage(number));
  noteErrorFile(error, fileName, hostPath);
  error.detail = detail;
  return error;
}

void raiseNamedError(int number, const std::string& fileName, const std::string& hostPath) {
  throw namedError(number, fileName, hostPath);
}

}  // namespace quill
