/*
 * Builds the list of entries the parents' corner offers. Each entry pairs a Chinese label and an
 * object name with an action run on the Corner it is handed. Some actions call the corner's own
 * export, clear and refresh methods. The others open a window or dialog parented to the corner,
 * built from the corner's environment.
 */
#include "sumwick/parents/pages.h"

#include "sumwick/parents/corner.h"
#include "sumwick/parents/family.h"
#include "sumwick/parents/fluency.h"
#include "sumwick/parents/homeworkdialog.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/practicesetdialog.h"
#include "sumwick/parents/worksheetdialog.h"

namespace sumwick::parents {

QList<CornerPage> cornerPages() {
    return {
        {QStringLiteral("导出 CSV 表格…"), QStringLiteral("exportCsv"),
         [](Corner &c) { c.exportCsv(); }},
        {QStringLiteral("导出 PDF 报告…"), QStringLiteral("exportPdf"),
         [](Corner &c) { c.exportPdf(); }},
        {QStringLiteral("清除答题记录…"), QStringLiteral("clear"),
         [](Corner &c) { c.clearHistory(); }},
        {QStringLiteral("刷新"), QStringLiteral("refresh"), [](Corner &c) { c.refresh(); }},
        {QStringLiteral("掌握情况…"), QStringLiteral("mastery"),
         [](Corner &c) {
             // The mastery and fluency windows get the corner's data root, the child its figures
             // follow, and a moment made of the corner's today() joined to the time of day from
             // env().now().
             openMasteryWindow(c.env().dataRoot, &c, c.figuresChild(),
                               QDateTime(c.today(), c.env().now().time()));
         }},
        {QStringLiteral("熟练程度…"), QStringLiteral("fluency"),
         [](Corner &c) {
             openFluencyWindow(c.env().dataRoot, &c, c.figuresChild(),
                               QDateTime(c.today(), c.env().now().time()));
         }},
        {QStringLiteral("口算题卡…"), QStringLiteral("worksheets"),
         [](Corner &c) { openWorksheetDialog(c.shownEnv(), &c); }},
        {QStringLiteral("孩子们…"), QStringLiteral("family"),
         [](Corner &c) {
             // Unlike the worksheet and practice-set dialogs, which take shownEnv(), the family
             // page is built from the corner's env() and its env().child.
             FamilyPage *page = openFamilyPage(FamilyEnv::system(c.env(), c.env().child), &c);
             // A child added, renamed or removed there shows in the choice and figures here.
             QObject::connect(page, &FamilyPage::changed, &c, &Corner::familyChanged);
         }},
        {QStringLiteral("练习单…"), QStringLiteral("practiceSet"),
         [](Corner &c) { openPracticeSetDialog(c.shownEnv(), &c); }},
        {QStringLiteral("作业…"), QStringLiteral("homework"),
         [](Corner &c) {
             // The corner's line of days done follows what the dialog opened or ended.
             QObject::connect(openHomeworkDialog(c.shownEnv(), &c), &QDialog::finished, &c, &Corner::refresh);
         }},
    };
}

} // namespace sumwick::parents
