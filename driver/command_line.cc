#include "driver/command_line.h"

#include <getopt.h>

namespace quill {

namespace {

constexpr int kMostWaitSeconds = 86400;

// Whole seconds, 0 to a day, as digits alone.
bool readSeconds(const char* text, int& seconds) {
  long value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > kMostWaitSeconds) return false;
  }
  if (*text == '\0') return false;
  seconds = static_cast<int>(value);
  return true;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {"quiet", no_argument, nullptr, 'q'},
                                    {"directory", required_argument, nullptr, 'C'},
                                    {"wait", required_argument, nullptr, 'w'},
                                    {"charset", required_argument, nullptr, 'c'},
                                    {nullptr, 0, nullptr, 0}};
  CommandLine line;
  opterr = 0;  // the messages are this program's own
  optind = 1;
  for (int c;
       line.error.empty() && (c = getopt_long(argc, argv, "+:hVqC:w:", kOptions, nullptr)) != -1;) {
    const std::string given = argv[optind - 1];
    switch (c) {
      case 'h':
        line.help = true;
        break;
      case 'V':
        line.version = true;
        break;
      case 'q':
        line.quiet = true;
        break;
      case 'C':
        line.directories.push_back(optarg);
        break;
      case 'c':
        line.charset = optarg;
        for (char& ch : line.charset)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (line.charset != "utf-8" && line.charset != "ascii")
          line.error = std::string("invalid character set '") + optarg + "': give utf-8 or ascii";
        break;
      case 'w':
        if (!readSeconds(optarg, line.waitSeconds))
          line.error = std::string("invalid wait '") + optarg + "': give whole seconds, 0 to " +
                       std::to_string(kMostWaitSeconds);
        break;
      case ':':
        line.error = given.starts_with("--") ? "option '" + given + "' requires an argument"
                                             : std::string("option requires an argument -- '") +
                                                   static_cast<char>(optopt) + "'";
        break;
      default:
        if (!given.starts_with("--"))
          line.error = std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
        else if (optopt)  // a known long option given a value it does not take
          line.error =
              "option '" + given.substr(0, given.find('=')) + "' doesn't allow an argument";
        else
          line.error = "unrecognized option '" + given + "'";
    }
  }
  if (line.error.empty() && optind < argc)
    line.error = std::string("unexpected argument '") + argv[optind] + "'";
  return line;
}

std::string usageText() {
  return "Usage: quill [OPTION]...\n"
         "Ranks the callers of a bulletin board by the files they uploaded and downloaded\n"
         "over a range of dates, as the parameter file QUILL.DEF of the board's folder says,\n"
         "and writes the work files UPLOAD.WRK and DOWNLOAD.WRK and the plain and colour\n"
         "bulletins. With no option it runs the board in the current folder.\n"
         "\n"
         "Example, the nightly run of the board in /srv/bbs:\n"
         "  quill -q -C /srv/bbs\n"
         "\n"
         "Options:\n"
         "  -C, --directory=DIR  change to DIR before anything else (given again, each is\n"
         "                       relative to the one before; an empty DIR changes nothing)\n"
         "  -q, --quiet          show no screen and write nothing to standard output\n"
         "  -w, --wait=SECONDS   wait at most this long for another run on the board\n"
         "                       (default 600; 0: do not wait), then end with error 55\n"
         "      --charset=SET    the terminal's glyphs in utf-8 or ascii (default: as the\n"
         "                       locale says)\n"
         "  -h, --help           show this help and exit\n"
         "  -V, --version        show the version and exit\n"
         "\n"
         "Exit status: 0 for a completed run, 2 for a usage error, otherwise the number\n"
         "of the run-time error that ended the run.\n"
         "More in the manual: man quill\n";
}

std::string versionText() { return "quill " QUILL_VERSION "\n"; }

std::string usageErrorText(const std::string& error) {
  return "quill: " + error + "\nTry 'quill --help'.\n";
}

}  // namespace quill
