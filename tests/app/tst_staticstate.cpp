// The engine, storage, history and school libraries are linked twice into one process: into
// the program and into the parents' corner's module, each copy with its own static data. A
// static that changes at run time would split in two (a counter, a cache, a flag). This lists
// the writable static data of those libraries, as nm sees it in the static archives, and
// fails on any not reviewed below.

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Reviewed: written once, at their first use, with the same value in either copy (tables,
// texts, patterns, the stateless system clock)...
const QStringList constants = {
    "sumwick::engine::systemClock()::clock",
    "sumwick::engine::toDouble(QStringView)::number",
    "sumwick::engine::(anonymous namespace)::kindName(sumwick::engine::Kind)::names",
    "sumwick::engine::factText(sumwick::engine::FactKey const&)::bands",
    "sumwick::engine::kindInfo(sumwick::engine::Kind)::infos",
    "_ZGRN7sumwick7storage12_GLOBAL__N_1L11kBlankWordsE_",
    "_ZGRN7sumwick7storage12_GLOBAL__N_1L11kChainWordsE_",
    "_ZGRN7sumwick7storage12_GLOBAL__N_1L11kCarryWordsE_",
    "sumwick::storage::(anonymous namespace)::kFolders",
    "sumwick::storage::(anonymous namespace)::kDesignValue",
    "sumwick::storage::(anonymous namespace)::kLineEnd",
    "sumwick::storage::removeWriteLeftovers(sumwick::storage::DataPaths const&)::leftover",
    "sumwick::storage::parentSwitches()::rows",
    "sumwick::history::(anonymous namespace)::field(QString const&)::special",
    "sumwick::history::(anonymous namespace)::field(QString const&)::formulaStart",
    "sumwick::history::(anonymous namespace)::timeFormat",
    "sumwick::history::(anonymous namespace)::connectOptions",
    "sumwick::history::(anonymous namespace)::kFirstHeader",
    "sumwick::history::(anonymous namespace)::kNewerHeader",
    "sumwick::school::(anonymous namespace)::plainPath(QString const&)::bad",
    "sumwick::school::openTeacherConnection(sumwick::school::Config const&, QString const&, "
    "QString const&, QSqlError*, QString*)::loginPattern",
    "sumwick::school::(anonymous namespace)::loginPattern",
    "sumwick::school::(anonymous namespace)::databasePattern",
    "sumwick::school::(anonymous namespace)::hostPattern",
    "sumwick::school::(anonymous namespace)::channel",
    "sumwick::school::(anonymous namespace)::insertHead",
    "sumwick::school::(anonymous namespace)::insertRow",
    "sumwick::school::(anonymous namespace)::insertTail",
};

// ...and counters that name database connections in Qt's one list, which both copies share.
const QStringList counters = {
    // One maker for every connection name; its names carry the counter's address, so the
    // two copies never give the same name.
    "sumwick::history::newConnectionName(QStringView)::next",
};

// ...and the turn a merge gives the child's answers: merges and answers both run in the
// program's copy; a write from the corner's copy meets a merge with the history's own busy
// timeout, as before there were turns.
const QStringList turns = {
    "sumwick::history::(anonymous namespace)::writesWaiting",
    "sumwick::history::(anonymous namespace)::mergesRunning",
};

// What the compiler and moc write, never changed by the program's code.
bool generated(const QString &name)
{
    static const QStringList prefixes = {"guard variable for ", "typeinfo for ", "vtable for ",
                                         "qt_incomplete_metaTypeArray<"};
    for (const QString &p : prefixes)
        if (name.startsWith(p))
            return true;
    return name.endsWith(QLatin1String("::staticMetaObject"));
}

} // namespace

class TestStaticState : public QObject {
    Q_OBJECT
private slots:
    void sharedLibrariesKeepNoStateToSplit_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addRow("engine") << QStringLiteral(SUMWICK_ENGINE_LIB);
        QTest::addRow("storage") << QStringLiteral(SUMWICK_STORAGE_LIB);
        QTest::addRow("history") << QStringLiteral(SUMWICK_HISTORY_LIB);
        QTest::addRow("school") << QStringLiteral(SUMWICK_SCHOOL_LIB);
    }
    void sharedLibrariesKeepNoStateToSplit()
    {
        QFETCH(QString, archive);
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("-C"), QStringLiteral("--defined-only"), archive});
        QVERIFY2(nm.waitForFinished(60000) && nm.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(nm.readAllStandardError())));
        // "0000000000000010 b sumwick::...": writable data, zeroed (b, B) or initialised (d, D).
        static const QRegularExpression line(QStringLiteral("^[0-9a-f]+ ([bdBD]) (.+)$"));
        const QSet<QString> reviewed(constants.cbegin(), constants.cend());
        QSet<QString> named(counters.cbegin(), counters.cend());
        named.unite(QSet<QString>(turns.cbegin(), turns.cend()));
        QStringList found;
        QStringList unreviewed;
        for (const QByteArray &raw : nm.readAllStandardOutput().split('\n')) {
            const auto m = line.match(QString::fromUtf8(raw));
            if (!m.hasMatch() || generated(m.captured(2)))
                continue;
            found << m.captured(2);
            if (!reviewed.contains(m.captured(2)) && !named.contains(m.captured(2)))
                unreviewed << m.captured(2);
        }
        // The archive was read: every library has some reviewed static.
        QVERIFY(!found.isEmpty());
        unreviewed.removeDuplicates();
        QVERIFY2(unreviewed.isEmpty(),
                 qPrintable(QStringLiteral("static data the program's and the corner's copies "
                                           "would each keep (see README, Layout):\n  ") +
                            unreviewed.join(QStringLiteral("\n  "))));
    }
};

QTEST_APPLESS_MAIN(TestStaticState)
#include "tst_staticstate.moc"
