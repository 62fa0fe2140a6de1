// Arbitrary bytes read by an arbitrary sequence of text and number fields and end tests.
// The first byte picks how many operations follow; each further operation byte picks text,
// number, a cut record or end test. Every outcome must be a field or a run-time error of the
// table. Then the same bytes as a log, read with the record cutter and with the field reader
// alone, must give the same values, the same error and the same position; and a pass over
// them, by the scan's batches and listed records and by its plain twin, the same tally,
// report, error and screen, in a range that the first byte picks.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/record_trace.h"
#include "tests/scan_trace.h"
#include "textio/field_reader.h"
#include "textio/record_cutter.h"
#include "textio/run_error.h"

namespace {

const std::string& scratchFile() {
  // In memory where the machine has it: the target writes this file once per input.
  static const std::string path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  std::string("/quill-fuzz-field-") + std::to_string(getpid());
  return path;
}

bool tableError(int number) {
  for (int n : {5, 6, 13, 14, 52, 53, 54, 55, 61, 62, 64, 67, 70, 75, 76})
    if (n == number) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t ops = data[0] % 32 + 1;
  size_t opsEnd = 1 + ops < size ? 1 + ops : size;
  FILE* f = std::fopen(scratchFile().c_str(), "wb");
  std::fwrite(data + opsEnd, 1, size - opsEnd, f);
  std::fclose(f);

  quill::FileTable files;
  files.lineWait = {};  // no writer appends to the file: its last line ends where it is
  quill::openFile(files, scratchFile(), 1, quill::FileMode::Read);
  for (size_t i = 1; i < opsEnd; ++i) {
    try {
      switch (data[i] % 4) {
        case 0: {
          quill::Text t = quill::readTextField(files, 1);
          if (t.size() > 32767) std::abort();
          break;
        }
        case 1: {
          float v = quill::readNumberField(files, 1);
          if (!(v == v) || v - v != 0) std::abort();  // never NaN or infinite
          break;
        }
        case 2: {
          // The cutter takes a whole record or nothing: the reader goes on from the same byte.
          quill::RecordView r;
          if (quill::cutRecord(quill::readBuffer(files, 1), r) &&
              (!(r.fileSize >= 0) || r.fileSize > 1e8f))
            std::abort();
          break;
        }
        default:
          quill::atEnd(files, 1);
      }
    } catch (const quill::RunError& e) {
      if (!tableError(e.number)) std::abort();
    }
  }
  quill::closeAllFiles(files);
  if (quill::recordTrace(scratchFile(), true) != quill::recordTrace(scratchFile(), false))
    std::abort();
  static const quill::Text kRanges[][2] = {
      {"19900101", "19941231"}, {"19920704", "19920704"}, {"1992070", "19920704"}, {"", "\xff"}};
  const quill::Text* range = kRanges[data[0] / 32 % 4];
  if (quill::scanTrace(scratchFile(), false, range[0], range[1]) !=
      quill::scanTrace(scratchFile(), true, range[0], range[1]))
    std::abort();
  return 0;
}
