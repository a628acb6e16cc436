#include "sumwick/form/roundsummary.h"

#include "places.h"
#include "sumwick/engine/round.h"
#include "sumwick/form/controls.h"
#include "sumwick/platform/fonts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sumwick::form {

RoundSummary::RoundSummary(QWidget *window) : QFrame(window)
{
    setObjectName(QStringLiteral("roundSummary"));
    setStyleSheet(QStringLiteral(
        "#roundSummary { background: #fffbe6; border: 4px solid #008000; border-radius: 18px; }"
        "QLabel { color: #008000; background: transparent; }"
        "QPushButton { color: white; background: #f08c00; border: none; border-radius: 12px;"
        " padding: 8px 28px; }"));
    const QFont font =
        platform::carriedBold(platform::Carried::Chinese, QStringLiteral("SimHei"), 16);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    lines_ = new QLabel(this);
    lines_->setObjectName(QStringLiteral("roundLines"));
    lines_->setFont(font);
    lines_->setAlignment(Qt::AlignCenter);
    lines_->setWordWrap(true);
    layout->addWidget(lines_, 1);
    goOn_ = new QPushButton(QStringLiteral("继续练习"), this);
    goOn_->setObjectName(QStringLiteral("roundGoOn"));
    goOn_->setFont(font);
    goOn_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(goOn_, 0, Qt::AlignHCenter);
    connect(goOn_, &QPushButton::clicked, this, [this] {
        hide();
        emit goOn();
    });
}

void RoundSummary::showRound(const engine::Round &round)
{
    QStringList lines = engine::roundSummary(round);
    // Each miss with its whole right answer: a remainder's both numbers, a compare's relation.
    const QList<engine::RoundAnswer> missed = round.missed();
    for (int i = 0; i < missed.size(); ++i) {
        const int at = int(lines.size() - missed.size() + i);
        if (at > 0)
            lines[at] = QStringLiteral("%1，正确答案是 %2")
                            .arg(engine::questionText(missed.at(i).question),
                                 engine::answerText(missed.at(i).question));
    }
    if (!lines.isEmpty())
        lines.first() = QStringLiteral("<span style='font-size:30px'>%1</span>")
                            .arg(lines.first().toHtmlEscaped());
    for (int i = 1; i < lines.size(); ++i)
        lines[i] = lines[i].toHtmlEscaped();
    lines_->setText(lines.join(QStringLiteral("<br>")));
    setGeometry(twipsToPx(place::summaryLeft), twipsToPx(place::summaryTop),
                twipsToPx(place::summaryWidth), twipsToPx(place::summaryHeight));
    show();
    raise();
    goOn_->setFocus();
}

} // namespace sumwick::form
