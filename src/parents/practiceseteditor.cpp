/*
 * A form for building an engine::PracticeSet, starting from a ready-made set or a grade-and-term
 * set and then adjusting its fields. setSet copies a set into the widgets and keeps it as base_.
 * set() returns base_ with only the form's fields overwritten, so fields without a widget, such as
 * remainder, compare or steps, keep their loaded values. Every widget change runs update, which
 * enables dependent fields, lists the extra forms the set still asks for, and shows the engine's
 * refusal reason. It then emits changed, and problem() hands that reason to callers.
 */
#include "sumwick/parents/practiceseteditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace sumwick::parents {

using engine::BlankPlace;
using engine::Carry;
using engine::Chain;
using engine::PracticeSet;

namespace {

QSpinBox *spin(QWidget *parent, const QString &name, int lo, int hi)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    return s;
}

QComboBox *choice(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

// The widgets sit left to right with no margins, and a trailing stretch keeps them packed at the
// left of the form row.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x : widgets)
        l->addWidget(x);
    l->addStretch();
    return w;
}

// A grade set's name: its term, a full-width space, its topic.
const QChar kTermSeparator(0x3000);

// Example: for a name "T" + U+3000 + "P", termOf gives "T" and topicOf gives "P". A name without
// the separator is all term with an empty topic. topicOf takes every section from 1 on, so a topic
// that itself holds the separator stays whole.
QString termOf(const QString &name) { return name.section(kTermSeparator, 0, 0); }
QString topicOf(const QString &name) { return name.section(kTermSeparator, 1); }

// What the set asks beyond the editor's fields, in a parent's words.
QStringList moreForms(const PracticeSet &s)
{
    QStringList out;
    if (s.remainder)
        out << QStringLiteral("有余数的除法");
    if (s.compare != engine::CompareRule::Off)
        out << QStringLiteral("比大小");
    // Two-step sets are described by their bracket rule: Never means plain mixed operations, and
    // any other rule means bracketed ones.
    if (s.steps == 2)
        out << (s.brackets == engine::BracketRule::Never ? QStringLiteral("两步混合运算")
                                                         : QStringLiteral("带小括号的混合运算"));
    if (s.bySecond)
        out << QStringLiteral("第二个数另有范围");
    if (s.wholeHundreds)
        out << QStringLiteral("整百数");
    if (s.byMultiplicand)
        out << QStringLiteral("多位数乘一位数");
    if (s.byDividend)
        out << QStringLiteral("多位数除以一位数");
    return out;
}

} // namespace

PracticeSetEditor::PracticeSetEditor(QWidget *parent) : QWidget(parent)
{
    // form_ is kept so that showRoundLength can hide the round row later.
    auto *form = form_ = new QFormLayout(this);

    // Index 0 of each choice is a placeholder, so list entry i stands for set i - 1; loadReadyMade
    // and loadTopic rely on this offset.
    QStringList names{QStringLiteral("（请选择）")};
    for (const PracticeSet &s : engine::readyMadeSets())
        names << s.name;
    readyMade_ = choice(this, QStringLiteral("readyMade"), names);
    form->addRow(QStringLiteral("从现成的练习单开始："), readyMade_);

    QStringList terms{QStringLiteral("（请选择年级）")};
    // Terms are collected in first-seen order, so grade sets that share a term add it once.
    for (const PracticeSet &g : engine::gradeSets())
        if (!terms.contains(termOf(g.name)))
            terms << termOf(g.name);
    term_ = choice(this, QStringLiteral("term"), terms);
    topic_ = choice(this, QStringLiteral("topic"), {QStringLiteral("（请选择）")});
    // The topic choice stays disabled until showTopics finds sets for a chosen term.
    topic_->setEnabled(false);
    form->addRow(QStringLiteral("或按年级和学期："), row(this, {term_, topic_}));

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setMaxLength(40);
    form->addRow(QStringLiteral("名称："), name_);

    const QStringList kindNames{QStringLiteral("加法"), QStringLiteral("减法"), QStringLiteral("乘法"),
                                QStringLiteral("除法")};
    const QStringList kindObjects{QStringLiteral("kindAdd"), QStringLiteral("kindSub"), QStringLiteral("kindMul"),
                                  QStringLiteral("kindDiv")};
    auto *kindRow = new QWidget(this);
    auto *kl = new QHBoxLayout(kindRow);
    kl->setContentsMargins(0, 0, 0, 0);
    // kinds_ run add, subtract, multiply, divide, matched index by index with s.kinds in setSet
    // and set().
    for (int k = 0; k < 4; ++k) {
        kinds_[std::size_t(k)] = new QCheckBox(kindNames[k], kindRow);
        kinds_[std::size_t(k)]->setObjectName(kindObjects[k]);
        kl->addWidget(kinds_[std::size_t(k)]);
    }
    kl->addStretch();
    form->addRow(QStringLiteral("练哪几种："), kindRow);

    operandMin_ = spin(this, QStringLiteral("operandMin"), 0, engine::kMaxOperand);
    operandMax_ = spin(this, QStringLiteral("operandMax"), 0, engine::kMaxOperand);
    form->addRow(QStringLiteral("加减法的数："),
                 row(this, {operandMin_, new QLabel(QStringLiteral("到"), this), operandMax_}));
    resultMin_ = spin(this, QStringLiteral("resultMin"), 0, engine::kMaxResult);
    resultMax_ = spin(this, QStringLiteral("resultMax"), 0, engine::kMaxResult);
    form->addRow(QStringLiteral("加减法的得数："),
                 row(this, {resultMin_, new QLabel(QStringLiteral("到"), this), resultMax_}));
    // carry_, chain_ and blank_ are read and written by index through Carry, Chain and BlankPlace
    // casts, so their item order must match those enums.
    carry_ = choice(this, QStringLiteral("carry"),
                    {QStringLiteral("不限"), QStringLiteral("只要不进位、不退位的"), QStringLiteral("只要进位、退位的")});
    form->addRow(QStringLiteral("进位 / 退位："), carry_);
    wholeTens_ = new QCheckBox(QStringLiteral("只出整十数"), this);
    wholeTens_->setObjectName(QStringLiteral("wholeTens"));
    form->addRow(QString(), wholeTens_);
    // Index 0 means two numbers and index 1 means three; set() turns 1 into 3 and anything else
    // into 2.
    terms_ = choice(this, QStringLiteral("terms"), {QStringLiteral("两个数"), QStringLiteral("三个数")});
    chain_ = choice(this, QStringLiteral("chain"),
                    {QStringLiteral("连加、连减"), QStringLiteral("加减混合"), QStringLiteral("都可以")});
    form->addRow(QStringLiteral("一道题几个数："), row(this, {terms_, chain_}));

    auto *tableRow = new QWidget(this);
    auto *tl = new QHBoxLayout(tableRow);
    tl->setContentsMargins(0, 0, 0, 0);
    // tables_ is indexed by the table number itself, 1 to 9; every loop over the boxes starts at
    // 1.
    for (int t = 1; t <= 9; ++t) {
        tables_[std::size_t(t)] = new QCheckBox(QString::number(t), tableRow);
        tables_[std::size_t(t)]->setObjectName(QStringLiteral("table%1").arg(t));
        tl->addWidget(tables_[std::size_t(t)]);
    }
    tl->addStretch();
    form->addRow(QStringLiteral("乘除法用哪几句口诀："), tableRow);
    byRange_ = new QCheckBox(QStringLiteral("改用一个范围：两个因数都在"), this);
    byRange_->setObjectName(QStringLiteral("byRange"));
    factorMin_ = spin(this, QStringLiteral("factorMin"), 0, engine::kMaxFactor);
    factorMax_ = spin(this, QStringLiteral("factorMax"), 0, engine::kMaxFactor);
    form->addRow(QString(), row(this, {byRange_, factorMin_, new QLabel(QStringLiteral("到"), this), factorMax_}));

    blank_ = choice(this, QStringLiteral("blank"),
                    {QStringLiteral("得数（7 + 5 = ?）"), QStringLiteral("运算的数（7 + ? = 12）"), QStringLiteral("都可以")});
    form->addRow(QStringLiteral("要填的空："), blank_);
    round_ = spin(this, QStringLiteral("round"), 0, engine::kMaxRound);
    // At the minimum value 0 the box shows the no-rounds text instead of a number.
    round_->setSpecialValueText(QStringLiteral("不分轮"));
    round_->setSuffix(QStringLiteral(" 道"));
    form->addRow(QStringLiteral("每轮题数："), round_);

    forms_ = new QLabel(this);
    forms_->setObjectName(QStringLiteral("moreForms"));
    forms_->setWordWrap(true);
    form->addRow(forms_);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    // A palette, not a style sheet: a style sheet would cut the label off the font it inherits.
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    problem_->setPalette(warning);
    form->addRow(problem_);

    // activated fires only on a user's pick, even when the same entry is picked again, so choosing
    // the current set again reloads it.
    connect(readyMade_, &QComboBox::activated, this, &PracticeSetEditor::loadReadyMade);
    connect(term_, &QComboBox::activated, this, &PracticeSetEditor::showTopics);
    connect(topic_, &QComboBox::activated, this, &PracticeSetEditor::loadTopic);
    connect(name_, &QLineEdit::textChanged, this, &PracticeSetEditor::update);
    for (QCheckBox *c : kinds_)
        connect(c, &QCheckBox::toggled, this, &PracticeSetEditor::update);
    for (int t = 1; t <= 9; ++t)
        connect(tables_[std::size_t(t)], &QCheckBox::toggled, this, &PracticeSetEditor::update);
    // Every field that set() reads is connected to update, so the problem and extra-forms labels
    // follow each edit.
    for (QCheckBox *c : {wholeTens_, byRange_})
        connect(c, &QCheckBox::toggled, this, &PracticeSetEditor::update);
    for (QSpinBox *s : {operandMin_, operandMax_, resultMin_, resultMax_, factorMin_, factorMax_, round_})
        connect(s, &QSpinBox::valueChanged, this, &PracticeSetEditor::update);
    for (QComboBox *c : {carry_, terms_, chain_, blank_})
        connect(c, &QComboBox::currentIndexChanged, this, &PracticeSetEditor::update);

    // The editor starts out filled from the first ready-made set, so update has run and problem()
    // has a value before any caller asks.
    setSet(engine::readyMadeSets().first());
}

void PracticeSetEditor::loadReadyMade(int index)
{
    const QList<PracticeSet> sets = engine::readyMadeSets();
    // Index 0 is the placeholder and loads nothing; index 3 loads sets[2].
    if (index >= 1 && index <= sets.size())
        setSet(sets[index - 1]);
}

void PracticeSetEditor::showTopics(int termIndex)
{
    topic_->clear();
    topic_->addItem(QStringLiteral("（请选择）"));
    topicSets_.clear();
    const QList<PracticeSet> sets = engine::gradeSets();
    // Picking the placeholder term leaves term empty, so no topic is added and the topic choice is
    // disabled.
    const QString term = termIndex >= 1 ? term_->itemText(termIndex) : QString();
    for (int i = 0; i < sets.size(); ++i)
        if (!term.isEmpty() && termOf(sets[i].name) == term) {
            topic_->addItem(topicOf(sets[i].name));
            // topicSets_ records each added topic's index into gradeSets(). loadTopic reads
            // gradeSets() again, so these indexes hold only while that list keeps its order.
            topicSets_ << i;
        }
    topic_->setEnabled(!topicSets_.isEmpty());
}

void PracticeSetEditor::loadTopic(int index)
{
    const QList<PracticeSet> sets = engine::gradeSets();
    if (index >= 1 && index <= topicSets_.size())
        setSet(sets[topicSets_[index - 1]]);
}

void PracticeSetEditor::setSet(const PracticeSet &s)
{
    // While filling_ is set, each widget's change signal skips update on the half-filled form; a
    // single update runs at the end.
    filling_ = true;
    base_ = s;
    name_->setText(s.name);
    for (int k = 0; k < 4; ++k)
        kinds_[std::size_t(k)]->setChecked(s.kinds[std::size_t(k)]);
    operandMin_->setValue(s.operandMin);
    operandMax_->setValue(s.operandMax);
    resultMin_->setValue(s.resultMin);
    resultMax_->setValue(s.resultMax);
    carry_->setCurrentIndex(int(s.carry));
    wholeTens_->setChecked(s.wholeTens);
    // A set of three terms selects index 1; any other count shows as two numbers.
    terms_->setCurrentIndex(s.terms == 3 ? 1 : 0);
    chain_->setCurrentIndex(int(s.chain));
    for (int t = 1; t <= 9; ++t)
        tables_[std::size_t(t)]->setChecked(s.tables[std::size_t(t)]);
    byRange_->setChecked(s.byRange);
    factorMin_->setValue(s.factorMin);
    factorMax_->setValue(s.factorMax);
    blank_->setCurrentIndex(int(s.blank));
    round_->setValue(s.roundLength);
    filling_ = false;
    update();
}

PracticeSet PracticeSetEditor::set() const
{
    // Starting from base_ keeps the fields that the form has no widget for.
    PracticeSet s = base_;
    // The name is trimmed, so a name made only of spaces comes out empty.
    s.name = name_->text().trimmed();
    for (int k = 0; k < 4; ++k)
        s.kinds[std::size_t(k)] = kinds_[std::size_t(k)]->isChecked();
    s.operandMin = operandMin_->value();
    s.operandMax = operandMax_->value();
    s.resultMin = resultMin_->value();
    s.resultMax = resultMax_->value();
    s.carry = Carry(carry_->currentIndex());
    s.wholeTens = wholeTens_->isChecked();
    s.terms = terms_->currentIndex() == 1 ? 3 : 2;
    s.chain = Chain(chain_->currentIndex());
    for (int t = 1; t <= 9; ++t)
        s.tables[std::size_t(t)] = tables_[std::size_t(t)]->isChecked();
    s.byRange = byRange_->isChecked();
    s.factorMin = factorMin_->value();
    s.factorMax = factorMax_->value();
    s.blank = BlankPlace(blank_->currentIndex());
    s.roundLength = round_->value();
    return s;
}

QString PracticeSetEditor::problem() const { return problem_->text(); }

// Hides or shows the whole row, label included.
void PracticeSetEditor::showRoundLength(bool shown) { form_->setRowVisible(round_, shown); }

void PracticeSetEditor::update()
{
    if (filling_)
        return;
    const PracticeSet s = set();
    // The chain choice matters only with three numbers. The table boxes and the factor spins
    // switch on and off opposite each other, following byRange.
    chain_->setEnabled(s.terms == 3);
    for (int t = 1; t <= 9; ++t)
        tables_[std::size_t(t)]->setEnabled(!s.byRange);
    factorMin_->setEnabled(s.byRange);
    factorMax_->setEnabled(s.byRange);
    QString why;
    // With no range and none of tables 1 to 9 ticked, the editor refuses on its own. Otherwise it
    // shows the engine's reason, if there is one. Starting at begin() + 1 skips slot 0.
    if (!s.byRange && std::none_of(s.tables.begin() + 1, s.tables.end(), [](bool b) { return b; }))
        why = QStringLiteral("请至少选一句口诀（1 到 9），或者改用一个范围。");
    else
        why = engine::whyRefused(s).value_or(QString());
    const QStringList more = moreForms(s);
    forms_->setText(more.isEmpty() ? QString()
                                   : QStringLiteral("这张练习单还出：%1。").arg(more.join(QStringLiteral("、"))));
    // Both labels hide when empty, so an ordinary acceptable set shows neither.
    forms_->setVisible(!more.isEmpty());
    problem_->setText(why);
    problem_->setVisible(!why.isEmpty());
    emit changed();
}

} // namespace sumwick::parents
