#pragma once

// 打卡: once the day's homework is done, the outcome's button makes the day's card, copies it
// to the clipboard and saves it in the user's pictures folder, then shows it to the parent.

#include "sumwick/form/checkincard.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/homeworkfile.h"

#include <QList>
#include <QString>

class QWidget;

namespace sumwick::app {

class Session;

// "口诀熟练 N / 45" for a set with × or ÷, otherwise the facts within 20 the child answers
// quickly; from the child's rows, oldest first.
QString fluencyLine(const engine::PracticeSet &set, const QList<history::Brief> &rows);

// The card of the day's homework for the named child.
form::CheckInCard checkInCard(const QString &child, const QDate &day, const storage::Homework &hw,
                              const storage::HomeworkDay &done, const QString &fluency);

// Saves the card in `folder` as 口算打卡-<date>-<child>.png (a later card of the same day
// replaces it); the path, or empty when it could not be written.
QString saveCheckInCard(const QImage &card, const QString &folder, const form::CheckInCard &about);

// The whole offer over the window: reads the history on a worker, then copies, saves and shows.
void offerCheckIn(Session &session, QWidget *window);

} // namespace sumwick::app
