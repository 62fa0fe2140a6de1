#include "bulletin/web_page.h"

#include "bulletin/html_text.h"

namespace quill {

namespace {

// The 16 colours of the ANSI sequences, by their index (30 to 37, and bold for the bright
// eight), as a PC's colour text screen shows them.
constexpr const char* kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

// What the sequences so far set: a caller's terminal starts in light grey on black.
struct Attributes {
  int foreground = 7;  // 0 to 7, the ANSI index
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool operator==(const Attributes&) const = default;
};

void applySgr(Attributes& a, int code) {
  if (code == 0) a = Attributes{};
  if (code == 1) a.bold = true;
  if (code == 22) a.bold = false;
  if (code == 5) a.blink = true;
  if (code == 25) a.blink = false;
  if (code >= 30 && code <= 37) a.foreground = code - 30;
  if (code == 39) a.foreground = 7;
  if (code >= 40 && code <= 47) a.background = code - 40;
  if (code == 49) a.background = 0;
}

// An escape sequence at `at` (ESC [ digits and ; then m): applied, and its length; 0 when the
// bytes there are no such sequence.
size_t readSequence(const std::string& s, size_t at, Attributes& a) {
  if (at + 1 >= s.size() || s[at] != '\x1b' || s[at + 1] != '[') return 0;
  size_t end = at + 2;
  while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == ';')) ++end;
  if (end >= s.size() || s[end] != 'm') return 0;
  int code = 0;
  for (size_t i = at + 2; i <= end; ++i) {
    if (s[i] == ';' || s[i] == 'm') {
      applySgr(a, code);
      code = 0;
    } else {
      code = code * 10 + (s[i] - '0');
    }
  }
  return end + 1 - at;
}

std::string spanStart(const Attributes& a) {
  std::string classes =
      "f" + std::to_string(a.foreground + (a.bold ? 8 : 0)) + " b" + std::to_string(a.background);
  if (a.blink) classes += " k";
  return "<span class=\"" + classes + "\">";
}

std::string styleSheet() {
  // The 80 columns scale down to the width (a monospace glyph is about 0.6 em wide), so that
  // no screen from 320 px up scrolls sideways. Blinking text is shown first, and stands still
  // for a reader who asks for less motion.
  std::string css =
      "body{background:#000;margin:16px}"
      "pre{font-family:\"DejaVu Sans Mono\",\"Courier New\",monospace;"
      "font-size:min(16px,calc((100vw - 34px) / 49));line-height:1.2;margin:0}"
      "@keyframes blink{50%{visibility:hidden}}.k{animation:blink 1s step-end infinite}"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}"
      ".chart{display:block;width:100%;max-width:640px;margin:8px 0 16px}"
      ".chart text{fill:#aaaaaa;font:12px monospace}.bar{fill:#55ffff}.up{fill:#55ff55}"
      ".down{fill:#ff55ff}";
  for (int i = 0; i < 16; ++i) css += ".f" + std::to_string(i) + "{color:" + kPalette[i] + "}";
  for (int i = 0; i < 8; ++i) css += ".b" + std::to_string(i) + "{background:" + kPalette[i] + "}";
  return css;
}

// The bulletin's text in spans of one colour each; CR LF ends a line. The attributes are those
// the sequences before it set, and the ones it leaves.
std::string bulletinBody(const std::string& s, Attributes& a) {
  std::string out;
  Attributes open;
  bool inSpan = false;
  for (size_t i = 0; i < s.size();) {
    if (size_t n = readSequence(s, i, a)) {
      i += n;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(s[i++]);
    if (byte == '\r' && i < s.size() && s[i] == '\n') continue;
    if (!inSpan || !(open == a)) {
      if (inSpan) out += "</span>";
      out += spanStart(a);
      open = a;
      inSpan = true;
    }
    if (byte == '\n')
      out += '\n';
    else
      appendHtmlGlyph(out, byte);
  }
  if (inSpan) out += "</span>";
  return out;
}

}  // namespace

std::string webPage(const std::string& colourBulletin, const Text& bbsName, const Text& startDate,
                    const Text& endDate, const PageCharts& charts) {
  const std::string title = htmlText(bbsName) + ": top uploaders and downloaders, " +
                            htmlText(startDate) + " to " + htmlText(endDate);
  std::string body;
  Attributes a;
  if (charts.uploadsEnd == 0 || charts.uploadsEnd > colourBulletin.size()) {
    body = "<pre>\n" + bulletinBody(colourBulletin, a) + "</pre>\n";
  } else {
    // Each section's text, then its chart; the period's chart last. The downloads section goes
    // on in the colours the uploads section left.
    body = "<pre>\n" + bulletinBody(colourBulletin.substr(0, charts.uploadsEnd), a) + "</pre>\n" +
           charts.uploads + "<pre>\n";
    body += bulletinBody(colourBulletin.substr(charts.uploadsEnd), a) + "</pre>\n" +
            charts.downloads + charts.activity;
  }
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         title + "</title>\n<style>" + styleSheet() + "</style>\n</head>\n<body>\n" + body +
         "</body>\n</html>\n";
}

void writeWebPage(FileTable& files, int handle, const std::string& colourBulletin,
                  const Text& bbsName, const Text& startDate, const Text& endDate,
                  const PageCharts& charts) {
  const std::string page = webPage(colourBulletin, bbsName, startDate, endDate, charts);
  writeBytes(files, handle, page.data(), page.size());
}

}  // namespace quill
