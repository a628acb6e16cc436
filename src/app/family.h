#pragma once

// Siblings taking turns: the picker first, then the game window of the child picked, with
// that child's badge on it; a click on the badge between questions hands the computer back
// to the picker. Only used with two or more children: one child starts the window directly.

#include "sumwick/form/mainform.h"
#include "sumwick/form/picker.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace sumwick::app {

class FamilyStart : public QObject {
    Q_OBJECT
public:
    // makeForm builds the game window of a child (not yet loaded).
    using MakeForm = std::function<std::unique_ptr<form::MainForm>(int child)>;
    FamilyStart(QList<storage::Child> children, MakeForm makeForm);
    ~FamilyStart() override;

    void start(); // shows the picker
    // A class's roster changed: the picker shows the new one (a game under way goes on).
    void setChildren(QList<storage::Child> children) { picker_.setChildren(std::move(children)); }

signals:
    // A child was picked; their game window is made next.
    void chosen(int child);

public:
    form::Picker &picker() { return picker_; }
    form::MainForm *game() { return form_.get(); }
    form::ChildBadge *badge() { return badge_; }

private:
    void play(int child);
    void backToPicker();

    form::Picker picker_;
    MakeForm makeForm_;
    std::unique_ptr<form::MainForm> form_;
    QPointer<form::ChildBadge> badge_;
};

} // namespace sumwick::app
