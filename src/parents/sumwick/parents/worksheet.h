#pragma once

// 口算题卡: sheets of sums to print, drawn from the practice set. Each sheet has a number
// (its seed): the same number and set make the same sheet again. A sheet is a page of
// questions in columns under a header to fill in (name, date, time taken, right answers),
// followed by its answer page. Drawn in the carried faces, so it prints the same on a
// machine without a Chinese font.

#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace sumwick::parents {

inline constexpr int kMaxSheetQuestions = 200;
inline constexpr int kMaxSheets = 100;
inline constexpr unsigned kMaxSheetNumber = 999999;

// The questions of the sheet with this number: `count` questions, each of a kind of the set
// chosen at random, none repeated while the set has others to give. Empty when the set allows
// no question of any kind.
QList<engine::Question> worksheetQuestions(const engine::PracticeSet &set, unsigned number, int count);

// 按孩子的薄弱题: a sheet of the set drawn from the facts the child is slow at or missed, the
// slowest (by the scheduler's weighted time, where a miss counts as its long time) first.
// Fewer than kFewestWeakFacts of them: the facts seen nearest to slow fill up to that many;
// then the facts come round again, each in another form of the set where it has one, until
// the sheet has `count`. Empty when the child has answered no question of the set.
inline constexpr int kFewestWeakFacts = 10;
QList<engine::Question> weakWorksheetQuestions(const engine::PracticeSet &set,
                                               const QList<engine::FactView> &record,
                                               unsigned number, int count);
// The facts such a sheet is drawn from, slowest first.
QList<engine::FactKey> weakFacts(const engine::PracticeSet &set,
                                 const QList<engine::FactView> &record);

struct WorksheetRequest {
    engine::PracticeSet set;
    int questions = 50;      // 1..kMaxSheetQuestions
    int sheets = 1;          // 1..kMaxSheets
    unsigned firstNumber = 1; // the first sheet's number; the next ones count on from it
    // With a record, the sheets are drawn from the child's weak facts of the set.
    std::optional<QList<engine::FactView>> weakFrom;
};

// The number of the i-th sheet (from 0) of a request: counting on, 999999 wraps round to 1.
unsigned sheetNumber(unsigned first, int i);

// A number for a new sheet, 100000..999999.
unsigned freshSheetNumber();

// The PDF (A4) of the request: for each sheet its question page(s), then its answer page.
// Empty when the set allows no question or the request is out of bounds.
QByteArray worksheetPdf(const WorksheetRequest &request);

// The question as a sheet prints it: the blank of an operand as "(    )", a blank result as
// nothing after "="; a remainder's boxes "17 ÷ 5 = □……□", a compare's circle "8 + 5 ○ 12".
// The sheet draws □, ○ and …… as lines, a box wide enough to write two digits in.
QString sheetText(const engine::Question &q);

// The set's questions by the fact they practise, a few forms of each, as the set's own draw
// gives them: the same for a set whatever the sheet, so draw it once for many sheets.
using FactForms = QHash<engine::FactKey, QList<engine::Question>>;
FactForms factForms(const engine::PracticeSet &set);

// One sheet as printed: its question page(s) under the header, then its answer page(s).
struct PrintedSheet {
    QString title;  // after 口算题卡 in the header
    QString name;   // written on the 姓名 line and on the answer page; empty leaves the line blank
    QString note;   // small, before the sheet's number (a class's name)
    unsigned number = 1;
    QList<engine::Question> questions; // 1..kMaxSheetQuestions
    QString footer;
};

// The PDF (A4) of these sheets, in order; empty when a sheet has no questions or too many,
// or there are none.
QByteArray sheetsPdf(const QList<PrintedSheet> &sheets);

} // namespace sumwick::parents
