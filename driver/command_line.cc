/*
 * Turns argv into a CommandLine without acting on it: no folder is changed and no file is opened
 * here. parseCommandLine walks the words with getopt_long, hands an accepted option to takeOption
 * and a refused one to refusal, then checks what can only be judged after the scan. Trouble is
 * reported through the error field alone, and the first error ends the scan, so a caller must look
 * at error before it uses the rest. The other public functions build the texts that main prints.
 */
#include "driver/command_line.h"

#include <getopt.h>

#include "driver/date_options.h"

namespace quill {

namespace {

// readBounded multiplies the wait by 1000 for poll, which takes an int: a day gives 86,400,000,
// which fits in 32 bits. A much higher limit would overflow there.
constexpr int kMostWaitSeconds = 86400;

// Whole seconds, 0 to a day, as digits alone.
bool readSeconds(const char* text, int& seconds) {
  long value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    // Tested after each digit, so value is at most 86400 before the next one and 864,009 after it;
    // a long run of digits cannot overflow.
    if (value > kMostWaitSeconds) return false;
  }
  // An empty text passes the loop without a digit and would otherwise count as 0.
  if (*text == '\0') return false;
  seconds = static_cast<int>(value);
  return true;
}

// From 256 up, the values lie above the character codes, so none can be mistaken for a short
// option's letter or for the ':' and '?' that getopt_long returns.
enum LongOnly { kFrom = 256, kTo, kPeriod, kExcludeFile, kHtml, kJson, kWorkDir };

// Stores the date as MM-DD-YYYY text whatever form it was given in: -1 on 03-01-2024 becomes
// 02-29-2024. On a bad date, into keeps what it had and error is set instead.
void takeDate(CommandLine& line, const char* option, const char* text, std::optional<Text>& into) {
  CalendarDay day;
  std::string reason;
  if (parseDateOption(text, localToday(), day, reason))
    into = dateText(day);
  else
    line.error = std::string("invalid date '") + text + "' for " + option + ": " + reason;
}

// Fills both dates at once and records the name, so that parseCommandLine can refuse a mix with
// --from or --to. An unknown name returns before any of the three is changed.
void takePeriod(CommandLine& line, const char* name) {
  CalendarDay first, last;
  if (!periodDays(name, localToday(), first, last)) {
    line.error = std::string("invalid period '") + name +
                 "': give week, month, last-month, year or last-year";
    return;
  }
  line.period = name;
  line.options.startDate = dateText(first);
  line.options.endDate = dateText(last);
}

// One option and its argument; a bad value sets the line's error.
void takeOption(CommandLine& line, int c, const char* arg) {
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
      line.directories.push_back(arg);
      break;
    case 'f':
      line.options.parameterFile = arg;
      // An empty name, as in --parameters=, is refused because an empty parameterFile stands for
      // the option not being given, which is how writeHelpScreen reads it.
      if (line.options.parameterFile.empty()) line.error = "give a file name for --parameters";
      break;
    case 'x':
      line.options.excludedNames.push_back(arg);
      break;
    case kExcludeFile:
      line.excludeFiles.push_back(arg);
      break;
    case kHtml:
      line.options.htmlFile = arg;
      if (line.options.htmlFile.empty()) line.error = "give a file name for --html";
      break;
    case kJson:
      line.options.jsonFile = arg;
      if (line.options.jsonFile.empty()) line.error = "give a file name for --json";
      break;
    case kWorkDir:
      line.options.workFolder = arg;
      if (line.options.workFolder.empty()) line.error = "give a folder for --work-dir";
      break;
    case kFrom:
      line.fromOrTo = true;
      takeDate(line, "--from", arg, line.options.startDate);
      break;
    case kTo:
      line.fromOrTo = true;
      takeDate(line, "--to", arg, line.options.endDate);
      break;
    case kPeriod:
      takePeriod(line, arg);
      break;
    case 'c':
      line.charset = arg;
      // Only A to Z are lowered, whatever the locale, so UTF-8 passes as utf-8 and main can
      // compare with the lower-case name. The message below still quotes the argument as typed.
      for (char& ch : line.charset)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      if (line.charset != "utf-8" && line.charset != "ascii")
        line.error = std::string("invalid character set '") + arg + "': give utf-8 or ascii";
      break;
    case 'w':
      if (!readSeconds(arg, line.waitSeconds))
        line.error = std::string("invalid wait '") + arg + "': give whole seconds, 0 to " +
                     std::to_string(kMostWaitSeconds);
      break;
  }
}

// The message of an option getopt_long refused.
std::string refusal(int c, const std::string& given) {
  if (c == ':')
    return given.starts_with("--")
               ? "option '" + given + "' requires an argument"
               : std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
  if (!given.starts_with("--"))
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  if (optopt)  // a known long option given a value it does not take
    return "option '" + given.substr(0, given.find('=')) + "' doesn't allow an argument";
  return "unrecognized option '" + given + "'";
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
  // The last member is what getopt_long returns and takeOption switches on, so a new option needs
  // an entry here and a case there. A short letter must also stand in the option string below,
  // with a colon if it takes an argument; 'c' is not in it, so --charset has no short form.
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {"quiet", no_argument, nullptr, 'q'},
                                    {"directory", required_argument, nullptr, 'C'},
                                    {"wait", required_argument, nullptr, 'w'},
                                    {"charset", required_argument, nullptr, 'c'},
                                    {"parameters", required_argument, nullptr, 'f'},
                                    {"from", required_argument, nullptr, kFrom},
                                    {"to", required_argument, nullptr, kTo},
                                    {"period", required_argument, nullptr, kPeriod},
                                    {"exclude", required_argument, nullptr, 'x'},
                                    {"exclude-file", required_argument, nullptr, kExcludeFile},
                                    {"html", required_argument, nullptr, kHtml},
                                    {"json", required_argument, nullptr, kJson},
                                    {"work-dir", required_argument, nullptr, kWorkDir},
                                    {nullptr, 0, nullptr, 0}};
  CommandLine line;
  opterr = 0;  // the messages are this program's own
  optind = 1;
  // The '+' stops the scan at the first word that is not an option, and an error stops it too, so
  // a later error cannot replace the first. --help does not stop it: a bad option after it still
  // wins, as main looks at error first.
  for (int c; line.error.empty() &&
              (c = getopt_long(argc, argv, "+:hVqC:w:f:x:", kOptions, nullptr)) != -1;) {
    if (c == ':' || c == '?')
      line.error = refusal(c, argv[optind - 1]);
    else
      takeOption(line, c, optarg);
  }
  // No operand is taken, so a word left over is an error: "quill -q board -h" stops at board and
  // never reads -h.
  if (line.error.empty() && optind < argc)
    line.error = std::string("unexpected argument '") + argv[optind] + "'";
  // Checked after the scan so that the order of the options does not matter. Both forms write the
  // same two dates, and the later one would overwrite the earlier.
  if (line.error.empty() && !line.period.empty() && line.fromOrTo)
    line.error = "--period cannot be given with --from or --to";
  return line;
}

// The default wait of 600, its error 55 and the period names are typed out in this text, apart
// from CommandLine, main and periodDays: a change there needs the same change here.
std::string usageText() {
  return "Usage: quill [OPTION]...\n"
         "Ranks the callers of a bulletin board by the files they uploaded and\n"
         "downloaded over a range of dates, as the parameter file QUILL.DEF of the\n"
         "board's folder says, and writes the work files UPLOAD.WRK and DOWNLOAD.WRK\n"
         "and the plain and colour bulletins. With no option it runs the board in the\n"
         "current folder.\n"
         "\n"
         "Example, the nightly run of the board in /srv/bbs, and last month's bulletins:\n"
         "  quill -q -C /srv/bbs\n"
         "  quill -q -C /srv/bbs -f MONTH.DEF --period=last-month\n"
         "\n"
         "Options:\n"
         "  -C, --directory=DIR  change to DIR before anything else (given again, each\n"
         "                       is relative to the one before; an empty DIR changes\n"
         "                       nothing)\n"
         "  -q, --quiet          show no screen and write nothing to standard output\n"
         "  -w, --wait=SECONDS   wait at most this long for another run on the board\n"
         "                       (default 600; 0: do not wait), then end with error 55\n"
         "      --charset=SET    the terminal's glyphs in utf-8 or ascii (default: as the\n"
         "                       locale says)\n"
         "  -f, --parameters=FILE  read FILE in place of QUILL.DEF\n"
         "      --from=DATE      count from DATE, in place of the parameter file's start:\n"
         "                       MM-DD-YYYY, YYYY-MM-DD, today, yesterday, or -N\n"
         "                       (N days ago)\n"
         "      --to=DATE        count to DATE, in place of the parameter file's end\n"
         "      --period=NAME    both dates: week, month, last-month, year or last-year\n"
         "  -x, --exclude=NAME   give the caller NAME no row in the bulletins (may be\n"
         "                       given again)\n"
         "      --exclude-file=FILE  the same for each name of FILE, one a line\n"
         "                       (# begins a comment line)\n"
         "      --html=FILE      write the bulletins also as a web page to FILE\n"
         "      --json=FILE      write the results also as one JSON document to FILE\n"
         "      --work-dir=DIR   write UPLOAD.WRK and DOWNLOAD.WRK in DIR instead of the\n"
         "                       board's folder (a monthly run keeps its own apart)\n"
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
