#include "sumwick/form/warmup.h"

#include "places.h"
#include "sumwick/form/controls.h"
#include "sumwick/platform/fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>

namespace sumwick::form {

namespace {

// The numbers as dots, the one shown and those before it filled; painted, as no carried
// face holds a dot.
QPixmap progress(int count, int shown)
{
    constexpr int d = 14, gap = 8;
    QPixmap out(count * d + (count - 1) * gap, d);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor orange(0xF0, 0x8C, 0x00);
    p.setPen(QPen(orange, 2));
    for (int i = 0; i < count; ++i) {
        p.setBrush(i <= shown ? orange : QColor(Qt::transparent));
        p.drawEllipse(QRectF(i * (d + gap) + 1, 1, d - 2, d - 2));
    }
    return out;
}

} // namespace

WarmUpPanel::WarmUpPanel(QWidget *window, QLineEdit *box) : QFrame(window), box_(box)
{
    setObjectName(QStringLiteral("warmUp"));
    setStyleSheet(QStringLiteral(
        "#warmUp { background: #fffbe6; border: 4px solid #008000; border-radius: 18px; }"
        "QLabel { color: #008000; background: transparent; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("热身一下：把这个数字打出来"), this);
    title->setFont(platform::carriedBold(platform::Carried::Chinese, QStringLiteral("SimHei"), 16));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    number_ = new QLabel(this);
    number_->setObjectName(QStringLiteral("warmUpNumber"));
    number_->setFont(platform::carriedBold(platform::Carried::Digits, QStringLiteral("Verdana"), 40));
    number_->setAlignment(Qt::AlignCenter);
    layout->addWidget(number_, 1);
    dots_ = new QLabel(this);
    dots_->setObjectName(QStringLiteral("warmUpDots"));
    dots_->setAlignment(Qt::AlignCenter);
    layout->addWidget(dots_);
    connect(box_, &QLineEdit::textChanged, this, &WarmUpPanel::boxChanged);
    setGeometry(twipsToPx(place::warmUpLeft), twipsToPx(place::warmUpTop),
                twipsToPx(place::warmUpWidth), twipsToPx(place::warmUpHeight));
    hide();
}

QList<int> WarmUpPanel::drawNumbers(int range)
{
    // The answers at a range are mostly of its own length (two digits at 20 or 100, three at
    // 999), so the numbers are too: from a tenth of the range up to it. Never the same twice
    // in a row, where the range has more than one.
    const int top = std::clamp(range, 0, 999);
    const int low = top == 0 ? 0 : std::max(1, (top + 9) / 10);
    auto *rng = QRandomGenerator::global();
    QList<int> numbers;
    while (numbers.size() < 3) {
        const int n = rng->bounded(low, top + 1);
        if (numbers.isEmpty() || n != numbers.last() || low == top)
            numbers << n;
    }
    return numbers;
}

void WarmUpPanel::begin(QList<int> numbers)
{
    running_ = true;
    numbers_ = std::move(numbers);
    index_ = 0;
    times_.clear();
    typingMs_ = 0;
    show();
    raise();
    showNumber();
}

void WarmUpPanel::end()
{
    running_ = false;
    hide();
}

void WarmUpPanel::showNumber()
{
    typedMs_.reset();
    heldMs_ = 0;
    number_->setText(QString::number(numbers_.at(index_)));
    dots_->setPixmap(progress(numbers_.size(), index_));
    box_->setText(QString());
    shown_.start();
}

void WarmUpPanel::boxChanged(const QString &text)
{
    // The time runs to the moment the number stands right in the box, not to Enter.
    if (running_ && text == QString::number(numbers_.value(index_)))
        typedMs_ = shown_.elapsed() - heldMs_;
}

WarmUpPanel::Step WarmUpPanel::enter()
{
    const QString typed = box_->text();
    if (typed.isEmpty())
        return Step::Ignored;
    if (typed != QString::number(numbers_.at(index_))) {
        box_->setText(QString());
        return Step::Again;
    }
    times_ << typedMs_.value_or(shown_.elapsed() - heldMs_);
    if (++index_ < numbers_.size()) {
        showNumber();
        return Step::Next;
    }
    QList<qint64> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    typingMs_ = sorted.at(sorted.size() / 2);
    return Step::Done;
}

} // namespace sumwick::form
