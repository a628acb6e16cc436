#pragma once

// Homework (作业) from the teacher: a practice set, how much a day, from which day to which,
// the class's and the teacher's names, as small UTF-8 key=value lines (the set's own keys
// included). A parent opens the teacher's file; the child's copy is kept as homework.ini
// beside the child's other files, and the days practised in homework-days.ini. A file that
// does not read, or whose set can give no question, is refused with one Chinese line.

#include "sumwick/engine/practiceset.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

namespace sumwick::storage {

struct Homework {
    enum class Measure { Questions, Minutes };

    engine::PracticeSet set;
    QString className;
    QString teacher;
    QDate from;
    QDate to;
    Measure measure = Measure::Questions;
    int amount = 20; // questions or minutes a day

    // The set's name, or a plain word when the teacher gave none.
    QString title() const;
    bool inForce(const QDate &day) const { return day >= from && day <= to; }
    bool operator==(const Homework &) const = default;
};

inline constexpr int kMaxHomeworkQuestions = 500;
inline constexpr int kMaxHomeworkMinutes = 120;
inline constexpr int kMaxHomeworkDays = 366;

// One day's practice under the homework.
struct HomeworkDay {
    int answers = 0;
    int right = 0;
    qint64 ms = 0; // time spent answering
    bool operator==(const HomeworkDay &) const = default;
};
using HomeworkDays = QMap<QDate, HomeworkDay>;

// The share of the day's amount done (0..1), and whether it is all done.
double homeworkShare(const Homework &hw, const HomeworkDay &day);
bool homeworkDayDone(const Homework &hw, const HomeworkDay &day);
// The days between from and to whose amount was done.
int homeworkDaysDone(const Homework &hw, const HomeworkDays &days);
int homeworkDayCount(const Homework &hw);

struct HomeworkRead {
    std::optional<Homework> homework;
    QString why; // one Chinese line when it does not read
};
HomeworkRead parseHomework(const QByteArray &bytes);
// A file a parent picked; its name is in the line when it cannot be opened.
HomeworkRead readHomeworkFile(const QString &path);
// Every key, CR LF line ends, readable back to the same homework.
QByteArray homeworkBytes(const Homework &hw);

// The child's copy and its days, in the folder that holds the child's files.
QString homeworkPath(const QString &folder);
QString homeworkDaysPath(const QString &folder);
// The child's homework; none without a file or when it no longer reads.
std::optional<Homework> readHomework(const QString &folder);
// Makes this the child's homework; the days of an earlier one go. false when it could not
// be written (nothing is changed then).
bool keepHomework(const QString &folder, const Homework &hw);
// Reads the file a parent picked and, when it reads, keeps it as the child's homework. The
// Chinese line of why not otherwise, with the child's files left as they were.
QString openHomework(const QString &path, const QString &folder);
// Ends the child's homework: both files go. true when none is left.
bool removeHomework(const QString &folder);

HomeworkDays readHomeworkDays(const QString &folder);
bool writeHomeworkDays(const QString &folder, const HomeworkDays &days);

} // namespace sumwick::storage
