/*
 * Paints the run's parameters on the console, a heading and then a table of rows that each carry
 * their own position, label and value colour, so readRunParameters must have filled and derived
 * the values first.
 */
#include "driver/parameter_screen.h"

#include "textio/number_text.h"

namespace quill {

void showRunParameters(Console& console, const RunParameters& p) {
  setColour(console, 9, 0);
  placeCursor(console, 1, 44);
  putText(console, " " + p.fileName + " parameters");
  endLine(console);
  setColour(console, 15, 0);

  struct ValueRow {
    int row;
    const char* label;
    Text value;  // the top count as its printed number, the rest as read
    int colour;
  };
  const ValueRow rows[] = {{2, "   BBS NAME: ", p.bbsName, 14},
                           {3, "   BULLETIN: ", p.bulletinName, 13},
                           {4, "    RANKING: TOP", printedNumber(p.topCount), 12},
                           {5, "    LIST BY: ", p.listByWord, 11},
                           {6, " START DATE: ", p.startDate, 10},
                           {7, "   END DATE: ", p.endDate, 10}};
  for (const ValueRow& r : rows) {
    // The row before left its value colour set, so colour 15 is set again or this label would take
    // it.
    setColour(console, 15, 0);
    placeCursor(console, r.row, 40);
    putText(console, r.label);
    setColour(console, r.colour, 0);
    putText(console, r.value);
    endLine(console);
  }
}

}  // namespace quill
