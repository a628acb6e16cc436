// Spoken Mandarin for numbers, questions and outcomes, and which reward a right answer gains.

#include "sumwick/voice/mandarin.h"

#include <QTest>

using namespace sumwick::voice;
using sumwick::engine::Outcome;
using sumwick::engine::Question;

// Needed so whole engine questions can be stored in a data column and fetched in forms.
Q_DECLARE_METATYPE(Question)

class TestVoice : public QObject {
    Q_OBJECT
private slots:
    void numbers_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        const auto row = [](qint64 n, const char *text) {
            // Each row is named by its number.
            QTest::addRow("%lld", n) << n << QString::fromUtf8(text);
        };
        // The rows fix the reading rules: 二 in the tens and ones but 两 before 百, 千, 万 and 亿 (222
        // is 两百二十二); a bare 十 without 一 only when it leads the whole number (15 is 十五, 115 is
        // 一百一十五, 120000 is 十二万); and a single 零 for each run of skipped places (10100 is 一万零一百,
        // 100050000 is 一亿零五万).
        row(0, "零");
        row(1, "一");
        row(2, "二");
        row(7, "七");
        row(10, "十");
        row(11, "十一");
        row(15, "十五");
        row(20, "二十");
        row(22, "二十二");
        row(99, "九十九");
        row(100, "一百");
        row(101, "一百零一");
        row(105, "一百零五");
        row(110, "一百一十");
        row(115, "一百一十五");
        row(120, "一百二十");
        row(200, "两百");
        row(222, "两百二十二");
        row(999, "九百九十九");
        row(1000, "一千");
        row(1001, "一千零一");
        row(1005, "一千零五");
        row(1010, "一千零一十");
        row(1050, "一千零五十");
        row(1100, "一千一百");
        row(1234, "一千两百三十四");
        row(2002, "两千零二");
        row(2020, "两千零二十");
        row(10000, "一万");
        row(10001, "一万零一");
        row(10010, "一万零一十");
        row(10100, "一万零一百");
        row(11000, "一万一千");
        row(15000, "一万五千");
        row(20000, "两万");
        row(22222, "两万两千两百二十二");
        row(32767, "三万两千七百六十七");
        row(50005, "五万零五");
        row(99999, "九万九千九百九十九");
        row(100000, "十万");
        row(120000, "十二万");
        row(1000000, "一百万");
        row(100050000, "一亿零五万");
        row(200000000, "两亿");
        // The largest 32-bit signed value, spanning the 亿, 万 and plain groups at once.
        row(2147483647, "二十一亿四千七百四十八万三千六百四十七");
        // A negative number is read as 负 followed by its magnitude.
        row(-5, "负五");
    }
    void numbers() {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(numberText(n), text);
    }

    void sentences_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("operands");
        QTest::addColumn<int>("blank");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        // A blank of -1 means no blank, and a result of -1 leaves cue.result unset.
        const auto row = [](const char *name, int kind, QList<int> ops, int blank, int result,
                            const char *text) {
            QTest::newRow(name) << kind << ops << blank << result << QString::fromUtf8(text);
        };
        // Kinds 1 to 4 read as 加, 减, 乘 and 除以, repeated between every pair of operands.
        row("addition", 1, {7, 5}, -1, 0, "七加五等于多少？");
        row("subtraction", 2, {15, 8}, -1, 0, "十五减八等于多少？");
        row("multiplication", 3, {12, 10}, -1, 0, "十二乘十等于多少？");
        row("division", 4, {105, 5}, -1, 0, "一百零五除以五等于多少？");
        row("three operands", 1, {7, 5, 110}, -1, 0, "七加五加一百一十等于多少？");
        row("three, division", 4, {120, 2, 3}, -1, 0, "一百二十除以二除以三等于多少？");
        // The blanked operand is read as 几 and the result follows 等于; 7 + ? = 12 reads 七加几等于十二？
        row("second blank", 1, {7, 5}, 1, 12, "七加几等于十二？");
        row("first blank", 2, {20, 8}, 0, 12, "几减八等于十二？");
        row("blank of three", 3, {2, 3, 4}, 2, 24, "二乘三乘几等于二十四？");
        // A blank without a number after the equals sign asks for the result as usual.
        row("blank, no result", 1, {7, 5}, 1, -1, "七加几等于多少？");
    }
    void sentences() {
        QFETCH(int, kind);
        QFETCH(QList<int>, operands);
        QFETCH(int, blank);
        QFETCH(int, result);
        QFETCH(QString, text);
        SoundCue cue;
        cue.kind = kind;
        cue.operands = operands;
        cue.blank = blank;
        // Only non-negative results are assigned, so the unset case reaches spokenText untouched.
        if (result >= 0)
            cue.result = result;
        QCOMPARE(spokenText(cue), text);
    }

    // 加减混合: each gap read with its own sign.
    void mixedSigns() {
        SoundCue cue = SoundCue::question(2, {10, 4, 3});
        // One entry per gap between operands, overriding the cue's single kind: {2, 1} reads 减
        // before 4 and 加 before 3, giving 10 − 4 + ? = 9.
        cue.gapKinds = {2, 1};
        cue.blank = 2;
        cue.result = 9;
        QCOMPARE(spokenText(cue), QStringLiteral("十减四加几等于九？"));
    }

    // The fact read whole with its answer: shown before it is asked, or after a miss.
    void factsWithTheirAnswer_data() {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QList<int>>("operands");
        QTest::addColumn<int>("blank");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        // Question reads the fact alone with no closing mark; Answered prefixes the outcome phrase
        // and closes the fact with 。.
        const int q = SoundCue::Question, a = SoundCue::Answered;
        const auto row = [](const char *name, int event, Outcome o, QList<int> ops, int blank,
                            int result, const char *text) {
            QTest::newRow(name) << event << int(o) << ops << blank << result
                                << QString::fromUtf8(text);
        };
        row("shown first", q, Outcome::Right, {7, 8}, -1, 56, "七乘八等于五十六");
        // The blank is read filled in: no 几 once the answer is given.
        row("blank filled", q, Outcome::Right, {7, 8}, 1, 56, "七乘八等于五十六");
        row("after a wrong answer", a, Outcome::Wrong, {7, 8}, -1, 56, "再想一想。七乘八等于五十六。");
        row("after a time-out", a, Outcome::Timeout, {12, 10}, -1, 120,
            "时间到了。十二乘十等于一百二十。");
        // Without the answer's side there is nothing to read whole.
        row("no result", q, Outcome::Right, {7, 8}, -1, -1, "");
        row("outcome, no result", a, Outcome::Wrong, {7, 8}, -1, -1, "再想一想。");
    }
    void factsWithTheirAnswer() {
        QFETCH(int, event);
        QFETCH(int, outcome);
        QFETCH(QList<int>, operands);
        QFETCH(int, blank);
        QFETCH(int, result);
        QFETCH(QString, text);
        // Every row here is a multiplication question, so only operands, blank, result and outcome
        // vary.
        SoundCue cue = SoundCue::question(3, operands);
        cue.event = SoundCue::Event(event);
        cue.outcome = Outcome(outcome);
        cue.blank = blank;
        // Asks for the fact read with its answer rather than as a question.
        cue.withAnswer = true;
        if (result >= 0)
            cue.result = result;
        QCOMPARE(spokenText(cue), text);
    }

    // The newer forms, from the questions the engine makes: asked, and read whole after a miss.
    void forms_data() {
        using sumwick::engine::Brackets;
        using sumwick::engine::Form;
        using sumwick::engine::Kind;
        QTest::addColumn<Question>("q");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("afterMiss");
        // The engine writes multiplication and division with the Unicode × and ÷ signs.
        const QChar plus('+'), minus('-'), times(0x00D7), divide(0x00F7);
        const auto row = [](const char *name, std::optional<Question> q, const char *asked,
                            const char *afterMiss) {
            // makeQuestion returns nothing for a question it will not build; the row then fails,
            // naming itself.
            QVERIFY2(q, name);
            QTest::newRow(name) << *q << QString::fromUtf8(asked) << QString::fromUtf8(afterMiss);
        };
        const auto make = [](Kind kind, QList<int> ops, QList<QChar> signs, Form form,
                             Brackets br = Brackets::None, QList<int> right = {},
                             QList<QChar> rightSigns = {}) {
            // The lambda passes 0 for makeQuestion's fourth argument in every row.
            return sumwick::engine::makeQuestion(kind, ops, signs, 0, form, br, right, rightSigns);
        };
        // The miss reading works the remainder out: 17 ÷ 5 is 3 remainder 2, and 999 ÷ 8 is 124
        // remainder 7 since 124 × 8 is 992.
        row("remainder", make(Kind::Division, {17, 5}, {divide}, Form::Remainder),
            "十七除以五等于几，余几？", "再想一想。十七除以五等于三余二。");
        row("remainder at 999", make(Kind::Division, {999, 8}, {divide}, Form::Remainder),
            "九百九十九除以八等于几，余几？", "再想一想。九百九十九除以八等于一百二十四余七。");
        // Brackets are spoken as 左括号 and 右括号 around the grouped pair: (15 − 6) × 3 is 27, and 36 ÷
        // (2 + 4) is 6.
        row("brackets first", make(Kind::Multiplication, {15, 6, 3}, {minus, times}, Form::Plain, Brackets::First),
            "左括号十五减六右括号乘三等于多少？", "再想一想。左括号十五减六右括号乘三等于二十七。");
        row("brackets last", make(Kind::Division, {36, 2, 4}, {divide, plus}, Form::Plain, Brackets::Last),
            "三十六除以左括号二加四右括号等于多少？", "再想一想。三十六除以左括号二加四右括号等于六。");
        // Without brackets, division binds first: 20 − 12 ÷ 4 is 20 − 3, which is 17.
        row("two steps, no brackets", make(Kind::Subtraction, {20, 12, 4}, {minus, divide}, Form::Plain),
            "二十减十二除以四等于多少？", "再想一想。二十减十二除以四等于十七。");
        // The miss reading names the relation that holds: 8 + 5 is 13, greater than 12, equal to
        // 20 − 7, and 9 − 3 is 6, less than 9 + 3.
        row("compare with a number", make(Kind::Addition, {8, 5}, {plus}, Form::Compare, Brackets::None, {12}),
            "八加五和十二比，填大于、小于还是等于？", "再想一想。八加五大于十二。");
        row("compare with a difference", make(Kind::Addition, {8, 5}, {plus}, Form::Compare, Brackets::None,
                                              {20, 7}, {minus}),
            "八加五和二十减七比，填大于、小于还是等于？", "再想一想。八加五等于二十减七。");
        row("compare, less", make(Kind::Subtraction, {9, 3}, {minus}, Form::Compare, Brackets::None, {9, 3}, {plus}),
            "九减三和九加三比，填大于、小于还是等于？", "再想一想。九减三小于九加三。");
    }
    void forms() {
        QFETCH(Question, q);
        QFETCH(QString, asked);
        QFETCH(QString, afterMiss);
        QCOMPARE(spokenText(SoundCue::question(q)), asked);
        // The true argument asks for the cue that carries its answer, so the miss reading ends
        // with the worked result.
        SoundCue miss = SoundCue::question(q, true);
        miss.event = SoundCue::Answered;
        miss.outcome = Outcome::Wrong;
        QCOMPARE(spokenText(miss), afterMiss);
    }

    void outcomes_data() {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        const int answered = SoundCue::Answered;
        QTest::newRow("right") << answered << int(Outcome::Right) << QStringLiteral("答对了！");
        QTest::newRow("wrong") << answered << int(Outcome::Wrong) << QStringLiteral("再想一想。");
        QTest::newRow("timeout") << answered << int(Outcome::Timeout) << QStringLiteral("时间到了。");
        // Reward and round-end events take no outcome, so 0 is passed and ignored.
        QTest::newRow("sun") << int(SoundCue::Sun) << 0 << QStringLiteral("得到一个太阳！");
        QTest::newRow("medal") << int(SoundCue::Medal) << 0 << QStringLiteral("得到一枚奖牌！");
        QTest::newRow("cup") << int(SoundCue::Cup) << 0 << QStringLiteral("得到一个金杯！");
        QTest::newRow("round end") << int(SoundCue::RoundEnd) << 0 << QStringLiteral("这一轮做完了！");
    }
    void outcomes() {
        QFETCH(int, event);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        SoundCue cue;
        cue.event = SoundCue::Event(event);
        cue.outcome = Outcome(outcome);
        cue.operands = {1, 2}; // an outcome never reads the question
        QCOMPARE(spokenText(cue), text);
    }

    void rewards_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // The rows expect a sun each time the counter reaches a multiple of 10, a medal instead at
        // multiples of 100, and a cup instead at multiples of 1000; 1200 gains a medal, not a sun.
        QTest::addColumn<int>("gained"); // -1: none
        QTest::newRow("star only") << 3 << 4 << -1;
        QTest::newRow("first sun") << 9 << 10 << int(SoundCue::Sun);
        QTest::newRow("sun") << 109 << 110 << int(SoundCue::Sun);
        QTest::newRow("medal") << 99 << 100 << int(SoundCue::Medal);
        QTest::newRow("medal, not sun") << 1199 << 1200 << int(SoundCue::Medal);
        QTest::newRow("cup") << 999 << 1000 << int(SoundCue::Cup);
        QTest::newRow("second cup") << 1999 << 2000 << int(SoundCue::Cup);
        // The counter did not move (a refused write at 32767) or jumped: nothing gained.
        QTest::newRow("unchanged") << 32767 << 32767 << -1;
        // Only a step of exactly one counts; a jump over a threshold gains nothing.
        QTest::newRow("jump") << 5 << 10 << -1;
        QTest::newRow("zero") << -1 << 0 << -1;
    }
    void rewards() {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, gained);
        const auto got = rewardGained(before, after);
        // An empty result is mapped to -1 so it can be compared with the gained column.
        QCOMPARE(got ? int(*got) : -1, gained);
    }
};

QTEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"
