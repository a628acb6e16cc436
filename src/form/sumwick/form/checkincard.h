#pragma once

// The 打卡 card: a picture of the day's homework for the class's group chat, drawn in the
// carried faces so it reads the same on any machine, tall and large enough for a phone. It
// shows the child's name as the family wrote it and the day's figures, nothing else.

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>

namespace sumwick::form {

struct CheckInCard {
    QString child;    // as the family wrote it
    QDate date;
    QString homework; // the homework's name
    int answered = 0;
    int right = 0;
    qint64 ms = 0;    // time spent answering
    QString fluency;  // "口诀熟练 32 / 45" or the like; empty: no line
};

inline constexpr int kCheckInWidth = 1080;
inline constexpr int kCheckInHeight = 1350;

// The card's lines, top to bottom, exactly as drawn.
QStringList checkInLines(const CheckInCard &card);
// The card, kCheckInWidth by kCheckInHeight pixels.
QImage drawCheckInCard(const CheckInCard &card);

} // namespace sumwick::form
