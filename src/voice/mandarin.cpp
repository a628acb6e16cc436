#include "sumwick/voice/mandarin.h"

namespace sumwick::voice {

namespace {

const QChar digits[] = {u'零', u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九'};

// 1..9999 with 千, 百, 十; leading: nothing bigger is said before it (十五, not 一十五).
QString section(int n, bool leading) {
    static const QChar units[] = {QChar(), u'十', u'百', u'千'};
    QString out;
    bool started = false;
    bool zero = false;
    for (int place = 3, div = 1000; place >= 0; --place, div /= 10) {
        const int d = n / div % 10;
        if (d == 0) {
            zero = zero || started;
            continue;
        }
        if (zero)
            out += u'零';
        zero = false;
        if (place >= 2 && d == 2)
            out += u'两';
        else if (!(place == 1 && d == 1 && !started && leading))
            out += digits[d];
        if (place > 0)
            out += units[place];
        started = true;
    }
    return out;
}

QString kindWord(int kind) {
    switch (kind) {
    case 2: return QStringLiteral("减");
    case 3: return QStringLiteral("乘");
    case 4: return QStringLiteral("除以");
    default: return QStringLiteral("加");
    }
}

} // namespace

QString numberText(qint64 n) {
    if (n == 0)
        return QString(digits[0]);
    if (n < 0)
        return QStringLiteral("负") + numberText(-n);
    struct Part { qint64 value; const char16_t *unit; };
    const Part parts[] = {{n / 1000000000000LL, u"万亿"},
                          {n / 100000000 % 10000, u"亿"},
                          {n / 10000 % 10000, u"万"},
                          {n % 10000, u""}};
    QString out;
    bool started = false;
    bool zero = false;
    for (const Part &p : parts) {
        if (p.value == 0) {
            zero = zero || started;
            continue;
        }
        // A gap in the places is one 零: 一万零一十, 一亿零五万.
        if (started && (zero || p.value < 1000))
            out += u'零';
        zero = false;
        const QString unit = QString::fromUtf16(p.unit);
        if (p.value >= 10000) // only above 万亿
            out += numberText(p.value);
        else if (p.value == 2 && !unit.isEmpty())
            out += u'两';
        else
            out += section(int(p.value), !started);
        out += unit;
        started = true;
    }
    return out;
}

namespace {

// One side of a question: its numbers and their signs' words, the blank as 几, a bracket
// read where it opens and where it closes.
QString sideText(const QList<int> &operands, const QList<int> &kinds, int kind, int blank,
                 engine::Brackets brackets) {
    const int open = brackets == engine::Brackets::First  ? 0
                     : brackets == engine::Brackets::Last ? 1
                                                          : -1;
    QString out;
    for (int i = 0; i < operands.size(); ++i) {
        if (i > 0)
            out += kindWord(kinds.value(i - 1, kind));
        if (i == open)
            out += QStringLiteral("左括号");
        out += i == blank ? QStringLiteral("几") : numberText(operands.at(i));
        if (open >= 0 && i == open + 1)
            out += QStringLiteral("右括号");
    }
    return out;
}

QString relationWord(QChar relation) {
    switch (relation.unicode()) {
    case '>': return QStringLiteral("大于");
    case '<': return QStringLiteral("小于");
    case '=': return QStringLiteral("等于");
    default: return {};
    }
}

} // namespace

QString questionText(const SoundCue &cue) {
    if (cue.operands.isEmpty())
        return {};
    const int blank = cue.withAnswer ? -1 : cue.blank;
    const QString left = sideText(cue.operands, cue.gapKinds, cue.kind, blank, cue.brackets);
    switch (cue.form) {
    case engine::Form::Remainder:
        if (!cue.withAnswer)
            return left + QStringLiteral("等于几，余几？");
        if (!cue.result)
            return {};
        return left + QStringLiteral("等于") + numberText(*cue.result) + QStringLiteral("余") +
               numberText(cue.remainder);
    case engine::Form::Compare: {
        if (cue.right.isEmpty())
            return {};
        const QString right =
            sideText(cue.right, cue.rightKinds, cue.kind, -1, engine::Brackets::None);
        if (!cue.withAnswer)
            return left + QStringLiteral("和") + right + QStringLiteral("比，填大于、小于还是等于？");
        const QString word = relationWord(cue.relation);
        return word.isEmpty() ? QString() : left + word + right;
    }
    case engine::Form::Plain:
        break;
    }
    if (cue.withAnswer)
        return cue.result ? left + QStringLiteral("等于") + numberText(*cue.result) : QString();
    if (cue.blank >= 0 && cue.blank < cue.operands.size() && cue.result)
        return left + QStringLiteral("等于") + numberText(*cue.result) + QStringLiteral("？");
    return left + QStringLiteral("等于多少？");
}

SoundCue SoundCue::question(const engine::Question &q, bool withAnswer) {
    SoundCue cue = question(static_cast<int>(q.kind), q.operands);
    if (withAnswer) {
        cue.withAnswer = true;
        cue.result = q.result;
    } else if (q.blank >= 1) {
        cue.blank = q.blank - 1;
        cue.result = q.result;
    }
    const auto kindsOf = [&q](const QList<QChar> &signs) {
        QList<int> kinds;
        for (QChar sign : signs)
            kinds << static_cast<int>(engine::kindOfSign(sign).value_or(q.kind));
        return kinds;
    };
    cue.gapKinds = kindsOf(q.signs);
    cue.form = q.form;
    cue.brackets = q.brackets;
    cue.remainder = q.remainder;
    cue.right = q.right;
    cue.rightKinds = kindsOf(q.rightSigns);
    if (q.form == engine::Form::Compare)
        cue.relation = engine::relationOf(q);
    return cue;
}

QString spokenText(const SoundCue &cue) {
    switch (cue.event) {
    case SoundCue::Question: return questionText(cue);
    case SoundCue::Answered: {
        const QString fact = cue.withAnswer ? questionText(cue) : QString();
        const QString after = fact.isEmpty() ? fact : fact + QStringLiteral("。");
        switch (cue.outcome) {
        case engine::Outcome::Right: return QStringLiteral("答对了！") + after;
        case engine::Outcome::Wrong: return QStringLiteral("再想一想。") + after;
        case engine::Outcome::Timeout: return QStringLiteral("时间到了。") + after;
        }
        return {};
    }
    case SoundCue::Sun: return QStringLiteral("得到一个太阳！");
    case SoundCue::Medal: return QStringLiteral("得到一枚奖牌！");
    case SoundCue::Cup: return QStringLiteral("得到一个金杯！");
    case SoundCue::RoundEnd: return QStringLiteral("这一轮做完了！");
    }
    return {};
}

std::optional<SoundCue::Event> rewardGained(int before, int after) {
    if (after != before + 1 || after <= 0)
        return std::nullopt;
    if (after % 1000 == 0)
        return SoundCue::Cup;
    if (after % 100 == 0)
        return SoundCue::Medal;
    if (after % 10 == 0)
        return SoundCue::Sun;
    return std::nullopt;
}

} // namespace sumwick::voice
