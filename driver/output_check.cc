#include "driver/output_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "bulletin/bulletin_settings.h"
#include "textio/dos_name.h"
#include "textio/file_identity.h"
#include "textio/output_set.h"
#include "textio/run_error.h"

namespace quill {

namespace {

struct NamedFile {
  Text name;         // as the parameter file writes it
  std::string path;  // the host path, empty for standard output
  FileIdentity identity;
  const char* role;  // what the run uses it for
};

NamedFile identified(const Text& name, const std::string& path, const char* role) {
  FileIdentity identity = fileIdentity(path);
  // DOS names ignore letter case: a name that differs from another only in case comes to
  // name the same file once the first of them is made.
  for (char& c : identity.path)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return NamedFile{name, path, identity, role};
}

std::optional<NamedFile> resolve(const Text& name, const char* role) {
  try {
    return identified(name, hostPath(name), role);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

std::optional<NamedFile> standardOutput(const Console& console) {
  if (console.kind != ConsoleKind::Stream) return std::nullopt;
  struct stat st;
  if (fstat(console.outputFd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return NamedFile{"", "", fileIdentity(console.outputFd), "standard output"};
}

[[noreturn]] void raiseClash(const NamedFile& output, const NamedFile& other, Console& console) {
  bool stream = output.path.empty() || other.path.empty();
  if (stream) discardConsole(console);  // not one more byte of the screen into that file
  const NamedFile& named = output.path.empty() ? other : output;
  const NamedFile& also = output.path.empty() ? output : other;
  throw namedError(55, named.name, named.path, std::string(named.role) + " is also " + also.role);
}

struct OutputName {
  Text name;
  const char* role;
  std::string hostPath;  // where the name is not a DOS name of the board (a work folder's)
};
using OutputNames = std::array<OutputName, 4>;

OutputNames outputNamesOf(const RunParameters& p, const RunOptions& options) {
  const BulletinSettings s = bulletinSettings(p, options);
  return {{{p.bulletinName, "the plain bulletin", ""},
           {colourBulletinName(s), "the colour bulletin", ""},
           {workFileName(PassKind::Uploads), "the uploads work file",
            workFilePath(s, PassKind::Uploads)},
           {workFileName(PassKind::Downloads), "the downloads work file",
            workFilePath(s, PassKind::Downloads)}}};
}

// An output's host path: its own, or its DOS name's (which may be refused).
std::string outputPath(const OutputName& output) {
  return output.hostPath.empty() ? hostPath(output.name) : output.hostPath;
}

}  // namespace

void removeLeftoverFiles(const RunParameters& p, const RunOptions& options) {
  std::vector<std::string> folders;
  auto note = [&](const std::string& path) {
    const std::string folder = folderOf(path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  for (const OutputName& output : outputNamesOf(p, options)) {
    try {
      note(outputPath(output));
    } catch (const RunError&) {
      // a name that does not resolve has nothing beside it; its output step refuses it
    }
  }
  if (!options.htmlFile.empty()) note(options.htmlFile);
  if (!options.jsonFile.empty()) note(options.jsonFile);
  for (const std::string& folder : folders) removeLeftovers(folder);
}

void checkOutputs(FileTable& files, const RunParameters& p, Console& console,
                  const RunOptions& options) {
  std::vector<NamedFile> outputs, inputs;
  const OutputNames outputNames = outputNamesOf(p, options);
  const std::pair<Text, const char*> inputNames[] = {{p.uploadLogPath, "the upload log"},
                                                     {p.downloadLogPath, "the download log"}};
  for (const OutputName& output : outputNames) {
    if (!output.hostPath.empty())
      outputs.push_back(identified(output.name, output.hostPath, output.role));
    else if (auto file = resolve(output.name, output.role))
      outputs.push_back(*file);
  }
  if (!options.htmlFile.empty())
    outputs.push_back(identified(options.htmlFile, options.htmlFile, "the web page"));
  if (!options.jsonFile.empty())
    outputs.push_back(identified(options.jsonFile, options.jsonFile, "the JSON export"));
  if (auto out = standardOutput(console)) outputs.push_back(*out);
  if (options.parameterFile.empty()) {
    if (auto file = resolve(kParameterFileName, "the parameter file")) inputs.push_back(*file);
  } else {
    inputs.push_back(
        identified(options.parameterFile, options.parameterFile, "the parameter file"));
  }
  for (const auto& [name, role] : inputNames)
    if (auto file = resolve(name, role)) inputs.push_back(*file);

  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = 0; j < i; ++j)
      if (sameIdentity(outputs[j].identity, outputs[i].identity))
        raiseClash(outputs[j], outputs[i], console);
    for (const NamedFile& input : inputs)
      if (sameIdentity(outputs[i].identity, input.identity)) raiseClash(outputs[i], input, console);
  }
  // Decided, and so committed, in this order: the bulletins and the page that shows them one
  // straight after the other, then the work files and the export.
  std::stable_partition(outputs.begin(), outputs.end(), [](const NamedFile& output) {
    return std::string(output.role).find("bulletin") != std::string::npos ||
           std::string(output.role) == "the web page";
  });
  for (const NamedFile& output : outputs)
    if (!output.path.empty()) planOutputFile(files, output.name, output.path);
}

}  // namespace quill
