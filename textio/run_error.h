#pragma once
// A run-time error: thrown where a failure happens, caught once by the driver's trap.

#include <stdexcept>
#include <string>

namespace quill {

struct RunError : std::runtime_error {
  int number;  // the error's number in the run-time error table
  RunError(int number, const std::string& message) : std::runtime_error(message), number(number) {}
};

// The message of a run-time error number ("Illegal function call" for 5, ...).
const char* errorMessage(int number);

// Throws the run-time error with this number and its table message.
[[noreturn]] void raiseError(int number);

}  // namespace quill
