// A teacher's print run for a class of 40, each child with a term of answers (5,000 rows):
//   classprint_sheets_ms: one PDF with a 口算题卡 of 100 questions and its answer page for
//     every child, each drawn from the child's own missed and due facts;
//   classprint_report_ms: the weekly class report (the class page, then a page per child);
//   classprint_csv_ms: the class's answers as CSV (200,000 rows).
//   classprint_remainder_ms: the same class's 口算题卡 of 100 有余数的除法 questions each
//     (17 ÷ 5 = □……□), boxes drawn, with their answer pages.
// Usage: bench_classprint [--quick] [--save DIR]   (--quick: 10 children of 1,000 rows;
//   --save writes the sheets' PDFs into DIR to look at)

#include "sumwick/teacher/classprint.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
using namespace sumwick;

namespace {

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A child's term: mostly the 口诀 and sums within 20, a fifth of them missed.
QList<history::Entry> term(int rows, quint32 seed, const QDateTime &now)
{
    QRandomGenerator rng(seed);
    QList<history::Entry> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        history::Entry e;
        e.kind = rng.bounded(4) == 0 ? 1 : 3;
        const int a = 1 + int(rng.bounded(9)), b = 1 + int(rng.bounded(9));
        e.operands = {a, b};
        const int right = e.kind == 3 ? a * b : a + b;
        const bool missed = rng.bounded(5) == 0;
        e.answer = QString::number(missed ? right + 1 : right);
        e.outcome = missed ? engine::Outcome::Wrong : engine::Outcome::Right;
        e.ms = 1500 + rng.bounded(6000);
        e.range = 20;
        e.limit = 20;
        // As the class page reads them from the server: at their UTC offset, so no row's time
        // asks the C library for the zone again.
        const QDateTime local = now.addSecs(-qint64(rows - i) * 600);
        e.time = local.toOffsetFromUtc(local.offsetFromUtc());
        out << e;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const int children = quick ? 10 : 40;
    const int rows = quick ? 1000 : 5000;
    const QDateTime now = QDateTime::currentDateTime();

    QList<teacher::ClassChild> cls;
    for (int c = 0; c < children; ++c)
        cls << teacher::ClassChild{c + 1, QStringLiteral("孩子%1").arg(c + 1),
                                   QStringLiteral("二年级3班"), 1 + c % 40,
                                   term(rows, quint32(c + 1), now)};

    teacher::ClassSheetsRequest request;
    request.set.kinds = {false, false, true, false};
    request.questions = 100;
    request.now = now;
    auto t0 = Clock::now();
    const QByteArray sheets = teacher::classWorksheetPdf(cls, request);
    const double sheetsMs = msSince(t0);

    t0 = Clock::now();
    const QByteArray report = teacher::classReportPdf(cls, QStringLiteral("二年级3班"), now.date());
    const double reportMs = msSince(t0);

    t0 = Clock::now();
    const QByteArray csv = teacher::classCsv(cls);
    const double csvMs = msSince(t0);

    teacher::ClassSheetsRequest remainder = request;
    remainder.set = engine::PracticeSet();
    remainder.set.kinds = {false, false, false, true};
    remainder.set.remainder = true;
    t0 = Clock::now();
    const QByteArray remainderSheets = teacher::classWorksheetPdf(cls, remainder);
    const double remainderMs = msSince(t0);

    const qsizetype save = app.arguments().indexOf(QStringLiteral("--save"));
    if (save > 0 && save + 1 < app.arguments().size()) {
        const QDir dir(app.arguments().at(save + 1));
        for (const auto &[name, bytes] : {std::pair{"sheets.pdf", sheets}, std::pair{"remainder.pdf", remainderSheets}}) {
            QFile f(dir.filePath(QLatin1String(name)));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::fprintf(stderr, "bench_classprint: %s could not be written\n", qPrintable(f.fileName()));
        }
    }

    if (sheets.isEmpty() || report.isEmpty() || csv.isEmpty() || remainderSheets.isEmpty()) {
        std::fprintf(stderr, "bench_classprint: a document came out empty\n");
        return 1;
    }
    std::printf("classprint_children: %d\nclassprint_rows_per_child: %d\n", children, rows);
    std::printf("classprint_sheets_ms: %.0f ms (%lld KB)\n", sheetsMs, qint64(sheets.size() / 1024));
    std::printf("classprint_report_ms: %.0f ms (%lld KB)\n", reportMs, qint64(report.size() / 1024));
    std::printf("classprint_csv_ms: %.0f ms (%lld KB)\n", csvMs, qint64(csv.size() / 1024));
    std::printf("classprint_remainder_ms: %.0f ms (%lld KB)\n", remainderMs,
                qint64(remainderSheets.size() / 1024));
    return 0;
}
