/*
 * The corner's 声音和朗读 box for one child: two checkboxes and a speed slider that mirror the child's
 * parents.ini. Each change is written at once through writeParentSwitch. stored() then reads the
 * file again, so the box shows what was actually kept, and it hands failed_ a line when the write
 * did not succeed. showStored() fills the widgets with their signals blocked, so showing a value
 * never writes it back.
 */
#include "sumwick/parents/soundswitches.h"

#include "sumwick/storage/parentsettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace sumwick::parents {

using storage::ParentSettings;

SoundSwitches::SoundSwitches(const QString &parentsFile,
                             std::function<void(const QString &)> failed, QWidget *parent)
    : QGroupBox(QStringLiteral("声音和朗读"), parent), path_(parentsFile),
      failed_(std::move(failed)) {
    setObjectName(QStringLiteral("soundSwitches"));
    auto *l = new QVBoxLayout(this);
    sound_ = new QCheckBox(QStringLiteral("声音（答对、答错、时间到和得奖时的音效）"), this);
    sound_->setObjectName(QStringLiteral("sound"));
    l->addWidget(sound_);
    voice_ = new QCheckBox(QStringLiteral("朗读（用普通话读出题目和结果）"), this);
    voice_->setObjectName(QStringLiteral("voice"));
    l->addWidget(voice_);
    auto *pace = new QHBoxLayout;
    pace->addWidget(new QLabel(QStringLiteral("朗读速度：慢"), this));
    speed_ = new QSlider(Qt::Horizontal, this);
    speed_->setObjectName(QStringLiteral("voiceSpeed"));
    speed_->setRange(ParentSettings::voiceSpeedMin, ParentSettings::voiceSpeedMax);
    speed_->setSingleStep(10);
    speed_->setPageStep(10);
    speed_->setTickInterval(10);
    speed_->setTickPosition(QSlider::TicksBelow);
    // Stored once the handle is let go, not at every step of a drag.
    speed_->setTracking(false);
    pace->addWidget(speed_, 1);
    pace->addWidget(new QLabel(QStringLiteral("快"), this));
    l->addLayout(pace);
    l->addStretch(1);

    // Filled in before the handlers are connected, so the first read writes nothing.
    showStored();
    connect(sound_, &QCheckBox::toggled, this, [this](bool on) {
        stored(storage::writeParentSwitch(path_, &ParentSettings::sound, on));
    });
    connect(voice_, &QCheckBox::toggled, this, [this](bool on) {
        stored(storage::writeParentSwitch(path_, &ParentSettings::voice, on));
    });
    connect(speed_, &QSlider::valueChanged, this, [this](int v) {
        stored(storage::writeParentSwitch(path_, &ParentSettings::voiceSpeed, v));
    });
}

// Switching child only reads the other child's file; nothing is written.
void SoundSwitches::setParentsFile(const QString &parentsFile) {
    path_ = parentsFile;
    showStored();
}

void SoundSwitches::showStored() {
    const ParentSettings s = storage::readParentSettings(path_);
    // Without the blockers, setChecked and setValue would fire toggled and valueChanged, write the
    // same value again and loop back here through stored().
    const QSignalBlocker b1(sound_), b2(voice_), b3(speed_);
    sound_->setChecked(s.sound);
    voice_->setChecked(s.voice);
    speed_->setValue(s.voiceSpeed);
    // The speed only matters for reading aloud, so it is greyed while voice is off; a voice toggle
    // reaches this through stored().
    speed_->setEnabled(s.voice);
}

void SoundSwitches::stored(bool ok) {
    // Reading again even after a failed write puts the widgets back to the stored state, undoing
    // the parent's click.
    showStored();
    if (!ok && failed_)
        failed_(QStringLiteral("设置没能保存，请稍后再试。"));
}

} // namespace sumwick::parents
