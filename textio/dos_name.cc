/*
 * Turns a DOS name into a host path in two stages. The whole name is checked first, so errors 52
 * and 64 come before the file system is touched; then it is walked component by component from the
 * left. Each component is looked up in the path built so far, so a directory matched in another
 * letter case is the one searched for the next component.
 */
#include "textio/dos_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "textio/run_error.h"

namespace quill {

namespace {

bool badNameByte(unsigned char c) {
  // strchr also finds the zero that ends the list, so a byte 0 counts as bad.
  return isControlByte(static_cast<char>(c)) || std::strchr("*?\"+,;<=>[]|", c) != nullptr;
}

bool sameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of dir whose name equals component but for letter case; the first in byte order
// when there are several, so the choice never depends on the directory's order.
std::string caseInsensitiveMatch(const std::string& dir, const std::string& component) {
  std::vector<std::string> matches;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* entry = readdir(d))
      if (sameLetters(entry->d_name, component)) matches.emplace_back(entry->d_name);
    closedir(d);
  }
  // No match is not an error: the component keeps the caller's spelling, so a file yet to be
  // created can be named.
  if (matches.empty()) return component;
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string hostPath(const Text& dosName) {
  if (dosName.empty()) raiseError(52);
  for (char c : dosName)
    if (badNameByte(static_cast<unsigned char>(c))) raiseError(64);
  size_t start = 0;
  unsigned char first = static_cast<unsigned char>(dosName[0]);
  if (dosName.size() >= 2 && dosName[1] == ':' && ((first | 32) >= 'a' && (first | 32) <= 'z'))
    start = 2;
  // With "C:" start equals the size, and with "1:X" start stays 0 and the colon is found: both
  // give 64.
  if (dosName.find(':', start) != Text::npos || start == dosName.size()) raiseError(64);

  std::string path;
  if (dosName[start] == '\\' || dosName[start] == '/') path = "/";
  size_t pos = start;
  while (pos < dosName.size()) {
    size_t end = dosName.find_first_of("\\/", pos);
    if (end == Text::npos) end = dosName.size();
    std::string component = dosName.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    std::string dir = path;
    if (!path.empty() && path.back() != '/') path += '/';
    struct stat st;
    // lstat does not follow links, so a dangling link with the exact name counts as present.
    if (lstat((path + component).c_str(), &st) == 0 || component == "." || component == "..")
      path += component;
    else
      path += caseInsensitiveMatch(dir, component);
  }
  return path.empty() ? std::string("/") : path;
}

}  // namespace quill
