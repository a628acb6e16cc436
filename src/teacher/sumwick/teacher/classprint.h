#pragma once

// What a teacher prints and exports for a class: a 口算题卡 for every child, drawn from that
// child's own missed and due facts within a practice set; the weekly class report; the class's
// answers as CSV for the school's spreadsheet. Plain functions of the children's rows: the
// class page reads the rows from the school's server and hands them in; nothing here talks
// to a server or shows a widget, and each is safe on a worker thread (a class's PDF takes a
// moment: keep it off the window's thread).

#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/scheduler.h"
#include "sumwick/history/childweek.h"
#include "sumwick/history/history.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace sumwick::teacher {

struct ClassChild {
    int id = 0;          // the child's id on the school's server
    QString name;
    QString className;
    int picture = 0;     // the child's picture on the class page (not printed)
    QList<history::Entry> rows; // every answer of this child, in any order
};

// ---- 口算题卡 for every child

// Each of a child's own facts comes back this many times on a sheet at most (in another form
// where the set has one); the rest of the sheet is drawn from the set as usual.
inline constexpr int kTimesPerOwnFact = 3;

// The child's own facts within the set, the most pressing first: the facts still missed (the
// 错题重练 rule: missed, and not yet right twice since; most missed first), then the facts
// 智能练习 has due (highest priority first). A fact outside the set is never among them.
QList<engine::FactKey> ownFacts(const engine::PracticeSet &set, const ClassChild &child,
                                const QDateTime &now);

// The questions of the child's sheet with this number: each own fact up to kTimesPerOwnFact
// times, then the set's usual draw for the rest, mixed. Every question obeys the set. Empty
// when the set allows no question.
QList<engine::Question> childSheetQuestions(const engine::PracticeSet &set, const ClassChild &child,
                                            unsigned number, int count, const QDateTime &now);

struct ClassSheetsRequest {
    engine::PracticeSet set;
    int questions = 50;        // 1..kMaxSheetQuestions
    unsigned firstNumber = 1;  // the first child's sheet number; the next ones count on from it
    QDateTime now;             // what "due" is measured at
};

// One PDF (A4): for each child in order, the child's sheet (name written in, class beside the
// number) and its answer page, in the same layout as the home worksheets. Empty when there
// is no child, the set allows no question or the request is out of bounds.
QByteArray classWorksheetPdf(const QList<ClassChild> &children, const ClassSheetsRequest &request);

// ---- the weekly class report

// One child's week, as the report prints it (history::weekFigures), with who it is.
struct ChildWeek : history::WeekFigures {
    int id = 0;
    QString name;
};
ChildWeek childWeek(const ClassChild &child, const QDate &today);

// The PDF (A4 landscape): the class page (a row per child: answers, share right, median
// time, facts learnt, and the 45 口诀 facts in the mastery grid's colours; a big class goes
// on over more pages), then a page per child (learnt this week, still missed). Empty when
// there is no child.
QByteArray classReportPdf(const QList<ClassChild> &children, const QString &className,
                          const QDate &today);

// ---- the class's answers as CSV

// The history CSV's columns up to typing (history::csv), then "name,class", then the history's
// later columns (answer2,form,brackets,right): UTF-8 with a byte-order mark,
// CR LF line ends, numbers as plain numbers, names quoted where they hold a comma, a quote or
// a line break and kept as text where a spreadsheet would run them as a formula. The children
// in order, each child's rows oldest first.
QByteArray classCsv(const QList<ClassChild> &children);

} // namespace sumwick::teacher
