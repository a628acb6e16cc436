/*
 * A group box holding the switch that turns re-practice of missed facts on or off, stored in the
 * parents file at path_, with a line of practice counts below it. The box starts from the file,
 * and each toggle is passed on as the toggled signal. store writes the choice back, and the
 * figures from the latest report are kept so the counts text can be redrawn whenever the switch
 * changes.
 */
#include "sumwick/parents/missedfactsswitch.h"

#include "sumwick/parents/report.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sumwick::parents {

MissedFactsSwitch::MissedFactsSwitch(const QString &parentsFile, QWidget *parent)
    : QGroupBox(QStringLiteral("错题重练"), parent), path_(parentsFile) {
    auto *pl = new QVBoxLayout(this);
    box_ = new QCheckBox(QStringLiteral("开启错题重练"), this);
    box_->setObjectName(QStringLiteral("practice"));
    pl->addWidget(box_);
    auto *explain = new QLabel(QStringLiteral("开启后，答错或超时的题目会在同类题目中再出现："
                                              "先隔两道题，答对后隔五道题，连续答对两次就算学会。"),
                               this);
    explain->setWordWrap(true);
    pl->addWidget(explain);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("practising"));
    counts_->setWordWrap(true);
    pl->addWidget(counts_);
    pl->addStretch(1);
    box_->setChecked(history::readMissedFactsSwitch(path_));
    connect(box_, &QCheckBox::toggled, this, &MissedFactsSwitch::toggled);
}

bool MissedFactsSwitch::isOn() const {
    return box_->isChecked();
}

bool MissedFactsSwitch::store(bool on) {
    // If the write fails, the box is flipped back with signals blocked, so no second toggled
    // fires, and false tells the caller the choice did not stick.
    if (!history::writeMissedFactsSwitch(path_, on)) {
        const QSignalBlocker block(box_);
        box_->setChecked(!on);
        return false;
    }
    counts_->setText(practiceText(figures_, on));
    return true;
}

void MissedFactsSwitch::setParentsFile(const QString &parentsFile) {
    path_ = parentsFile;
    const QSignalBlocker block(box_);
    // Rereads the switch for the new file without emitting toggled.
    box_->setChecked(history::readMissedFactsSwitch(path_));
}

void MissedFactsSwitch::showFigures(const history::Report &r) {
    figures_ = r;
    counts_->setText(practiceText(r, box_->isChecked()));
}

void MissedFactsSwitch::showUnknown() {
    // Clears figures_, so a later store builds its counts text from an empty report.
    figures_ = {};
    counts_->setText(QStringLiteral("正在练习的错题：— 道"));
}

} // namespace sumwick::parents
