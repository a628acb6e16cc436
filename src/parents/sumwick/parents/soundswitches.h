#pragma once

// The corner's box of sound switches for one child: 声音 (the effects), 朗读 (questions and
// outcomes read aloud) and the reading pace. Each change is stored in that child's
// parents.ini at once and counts from the game's next sound.

#include <QGroupBox>
#include <functional>

class QCheckBox;
class QSlider;

namespace sumwick::parents {

class SoundSwitches : public QGroupBox {
    Q_OBJECT
public:
    // parentsFile: the child's parents.ini. failed tells the parent that a change was not
    // stored (the switch then shows the stored state again).
    SoundSwitches(const QString &parentsFile, std::function<void(const QString &)> failed,
                  QWidget *parent = nullptr);

    QCheckBox *soundBox() const { return sound_; }
    QCheckBox *voiceBox() const { return voice_; }
    QSlider *speedSlider() const { return speed_; }
    // Shows and changes another child's switches.
    void setParentsFile(const QString &parentsFile);

private:
    // After a switch was written (ok) or not: the boxes show what the file holds.
    void stored(bool ok);
    void showStored();

    QString path_;
    std::function<void(const QString &)> failed_;
    QCheckBox *sound_;
    QCheckBox *voice_;
    QSlider *speed_;
};

} // namespace sumwick::parents
