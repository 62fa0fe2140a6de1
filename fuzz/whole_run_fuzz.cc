// A whole run on arbitrary QUILL.DEF and log bytes in a scratch folder: the run ends complete
// with exit status 0 or in the help screen with an error number of the tables, nothing else.
//
// The input is the parameter file, then the upload log, then the download log, separated by
// the two bytes FF FE. The logs are written under the names the parameter file gives; inputs
// whose names could reach outside the scratch folder are skipped.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "driver/run_parameters.h"
#include "driver/run_sequence.h"
#include "textio/run_error.h"

namespace {

namespace fs = std::filesystem;

const std::string& scratchDir() {
  static const std::string dir = [] {
    fs::path base =
        access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string d = (base / ("quill-fuzz-run-" + std::to_string(getpid()))).string();
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

bool plainName(const quill::Text& name) {
  return !name.empty() && name.size() < 64 && name.find_first_of("/\\:") == quill::Text::npos &&
         name != "." && name != "..";
}

void writeBytes(const std::string& path, const std::uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

bool tableError(int number) {
  for (int n : {5, 6, 13, 14, 52, 53, 54, 55, 61, 62, 64, 67, 70, 75, 76})
    if (n == number) return true;
  return false;
}

std::string row(const quill::CellScreen& s, int r) {
  std::string text;
  for (int c = 1; c <= 80; ++c) text += static_cast<char>(s.at(r, c).character);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::uint8_t* parts[3] = {data, data + size, data + size};
  size_t lengths[3] = {size, 0, 0};
  for (int part = 0, start = 0; part < 2; ++part) {
    size_t i = static_cast<size_t>(start);
    while (i + 1 < size && !(data[i] == 0xFF && data[i + 1] == 0xFE)) ++i;
    if (i + 1 >= size) break;
    lengths[part] = i - static_cast<size_t>(start);
    parts[part + 1] = data + i + 2;
    lengths[part + 1] = size - (i + 2);
    start = static_cast<int>(i + 2);
  }
  const std::string dir = scratchDir();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  // The fuzzer's own paths are relative to where it started: come back there after the run.
  struct Back {
    fs::path home = fs::current_path();
    ~Back() { fs::current_path(home); }
  } back;
  fs::current_path(dir);
  writeBytes("QUILL.DEF", parts[0], lengths[0]);

  quill::RunParameters p;
  quill::FileTable files;
  files.lineWait = {};
  try {
    quill::readRunParameters(files, p);
    if (!plainName(p.bulletinName) || !plainName(p.uploadLogPath) || !plainName(p.downloadLogPath))
      return 0;
    writeBytes(p.uploadLogPath, parts[1], lengths[1]);
    writeBytes(p.downloadLogPath, parts[2], lengths[2]);
  } catch (const quill::RunError&) {
    // A parameter file the run itself will refuse: it must end in the help screen. Its
    // handle is closed here, as the run's own trap closes the run's.
    quill::abandonFiles(files);
  }

  auto run = std::make_unique<quill::RunState>();
  run->errorFd = -1;         // the standard-error lines of a million runs say nothing to the fuzzer
  run->files.lineWait = {};  // no writer appends to the logs: a last line ends where it is
  int status = quill::runQuill(*run);
  const quill::CellScreen& s = run->console.screen;
  if (status == 0) {
    if (row(s, 19).rfind("DONE!", 0) != 0 || s.foreground != 7) std::abort();
  } else {
    if (!tableError(status) || row(s, 23).rfind("of one of the '.WHO' files.", 0) != 0)
      std::abort();
  }
  return 0;
}
