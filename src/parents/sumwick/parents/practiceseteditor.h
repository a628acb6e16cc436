#pragma once

// The fields of a practice set (练习单), starting from a ready-made one: today's list, or the
// sets of a school term (一年级上 … 三年级下) and their topics. What a set has beyond the fields
// (a remainder, 比大小, two steps, many-digit numbers) is kept as it came and named under
// them. Under the fields the editor says why a set allows no question, so such a set is never
// stored or printed.

#include "sumwick/engine/practiceset.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace sumwick::parents {

class PracticeSetEditor : public QWidget {
    Q_OBJECT
public:
    explicit PracticeSetEditor(QWidget *parent = nullptr);

    void setSet(const engine::PracticeSet &set);
    engine::PracticeSet set() const;
    // Why the set is refused, as shown under the fields; empty when it is fine.
    QString problem() const;
    // The round length matters to the game, not to a printed sheet.
    void showRoundLength(bool shown);

signals:
    void changed();

private:
    void update();
    void loadReadyMade(int index);
    void showTopics(int termIndex);
    void loadTopic(int index);

    bool filling_ = false;
    QFormLayout *form_ = nullptr;
    // The set as it came: what the fields do not show is kept from it.
    engine::PracticeSet base_;
    QComboBox *readyMade_ = nullptr;
    QComboBox *term_ = nullptr;
    QComboBox *topic_ = nullptr;
    QList<int> topicSets_; // the topic list's index in gradeSets(), from its second item
    QLabel *forms_ = nullptr;
    QLineEdit *name_ = nullptr;
    std::array<QCheckBox *, 4> kinds_{};
    QSpinBox *operandMin_ = nullptr, *operandMax_ = nullptr, *resultMin_ = nullptr, *resultMax_ = nullptr;
    QComboBox *carry_ = nullptr;
    QCheckBox *wholeTens_ = nullptr;
    QComboBox *terms_ = nullptr;
    QComboBox *chain_ = nullptr;
    std::array<QCheckBox *, 10> tables_{}; // 1..9
    QCheckBox *byRange_ = nullptr;
    QSpinBox *factorMin_ = nullptr, *factorMax_ = nullptr;
    QComboBox *blank_ = nullptr;
    QSpinBox *round_ = nullptr;
    QLabel *problem_ = nullptr;
};

} // namespace sumwick::parents
