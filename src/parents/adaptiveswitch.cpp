/*
 * A group box with one checkbox that mirrors the adaptive-practice flag of a parents' settings
 * file and writes it back when the parent toggles it. The constructor builds the box and its
 * explanation, loads the stored value, and only then connects toggled to store, so the first load
 * never writes. After each write, store reloads the box from the file, then either hands a failure
 * text to the callback or emits stored with the new value.
 */
#include "sumwick/parents/adaptiveswitch.h"

#include "sumwick/storage/parentsettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sumwick::parents {

using storage::ParentSettings;

AdaptiveSwitch::AdaptiveSwitch(const QString &parentsFile,
                               std::function<void(const QString &)> failed, QWidget *parent)
    : QGroupBox(QStringLiteral("智能练习"), parent), path_(parentsFile),
      failed_(std::move(failed)) {
    setObjectName(QStringLiteral("adaptiveSwitch"));
    auto *l = new QVBoxLayout(this);
    box_ = new QCheckBox(QStringLiteral("开启智能练习"), this);
    box_->setObjectName(QStringLiteral("adaptive"));
    const QString what = QStringLiteral("开启后，每道题按孩子自己的答题用时来挑选：慢的、错的题多练，"
                                        "熟的题隔一段时间再复习。关闭时出题方式不变。");
    box_->setToolTip(what);
    setToolTip(what);
    l->addWidget(box_);
    auto *explain = new QLabel(what, this);
    explain->setWordWrap(true);
    l->addWidget(explain);
    l->addStretch(1);
    showStored();
    connect(box_, &QCheckBox::toggled, this, &AdaptiveSwitch::store);
}

bool AdaptiveSwitch::isOn() const {
    return box_->isChecked();
}

void AdaptiveSwitch::setParentsFile(const QString &parentsFile) {
    path_ = parentsFile;
    showStored();
}

void AdaptiveSwitch::showStored() {
    // The blocker keeps setChecked from emitting toggled, which would call store and write the
    // value that was just read back into the file.
    const QSignalBlocker block(box_);
    box_->setChecked(storage::readParentSettings(path_).adaptive);
}

void AdaptiveSwitch::store(bool on) {
    const bool ok = storage::writeParentSwitch(path_, &ParentSettings::adaptive, on);
    // What the box shows is what the file holds, written or not.
    showStored();
    if (!ok) {
        if (failed_)
            failed_(QStringLiteral("设置没能保存，请稍后再试。"));
        return;
    }
    emit stored(on);
}

} // namespace sumwick::parents
