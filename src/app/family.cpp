/*
 * Lets siblings share the computer: the picker comes first, and a pick emits chosen, builds that
 * child's game window, puts the child's badge on it, loads it and hides the picker. A badge click
 * between questions saves the window, destroys it and shows the picker again. The destructor saves
 * a game still open.
 */
#include "family.h"

#include <QGuiApplication>
#include <QTimer>

namespace sumwick::app {

FamilyStart::FamilyStart(QList<storage::Child> children, MakeForm makeForm)
    : picker_(std::move(children)), makeForm_(std::move(makeForm)) {
    connect(&picker_, &form::Picker::picked, this, &FamilyStart::play);
}

FamilyStart::~FamilyStart() {
    // The last edits reach the child's file before form_ is destroyed.
    if (form_)
        form_->AutoSave_Timer();
}

void FamilyStart::start() {
    form::showCentred(&picker_);
    picker_.activateWindow();
    picker_.setFocus();
}

void FamilyStart::play(int child) {
    // A second pick while a game is open does nothing, and so does a number not among the picker's
    // children.
    if (form_)
        return;
    const auto it = std::find_if(picker_.children().cbegin(), picker_.children().cend(),
                                 [&](const storage::Child &c) { return c.number == child; });
    if (it == picker_.children().cend())
        return;
    const storage::Child picked = *it;
    // chosen is emitted before the window is built and loaded, so its listeners act first.
    emit chosen(child);
    form_ = makeForm_(child);
    // The badge is a child of the form, so badge_ turns null when the form goes.
    badge_ = new form::ChildBadge(picked, form_.get());
    connect(badge_, &form::ChildBadge::clicked, this, [this] {
        // A question on screen belongs to the child who got it.
        if (form_ && !form_->questionOnScreen())
            QTimer::singleShot(0, this, &FamilyStart::backToPicker);
    });
    form_->Form_Load();
    picker_.hide();
}

void FamilyStart::backToPicker() {
    if (!form_)
        return;
    // The boxes' last edits reach the child's file before the window goes.
    form_->AutoSave_Timer();
    form_->hide();
    form_.reset();
    start();
}

} // namespace sumwick::app
