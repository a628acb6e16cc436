#pragma once

// The corner's buttons as one list: each entry is a screen (or an action on the history)
// with its button's text and how to open it. A new screen is one more entry in pages.cpp.

#include <QList>
#include <QString>
#include <functional>

namespace sumwick::parents {

class Corner;

struct CornerPage {
    QString button; // the button's text
    QString name;   // the button's object name
    // Opens the screen over the corner, for the child whose figures it shows.
    std::function<void(Corner &corner)> open;
};

// Two to a row, in reading order.
QList<CornerPage> cornerPages();

} // namespace sumwick::parents
