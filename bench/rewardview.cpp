// reward_view_ms: a click on LevelBtn to the reward page shown with all its icons loaded.
//
//   bench_rewardview MODULE [VIEWS]   preloaded: start-up as the program does it, then VIEWS clicks
//   bench_rewardview MODULE --cold    the first navigation of a freshly loaded engine
//
// The counter is 1234, so the page shows ten icons of all four kinds.

#include "sumwick/form/browserengine.h"
#include "sumwick/form/mainform.h"
#include "sumwick/storage/datafolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using sumwick::form::MainForm;

namespace {

const char *kIconsReady =
    "(function(){var m=document.getElementById('main');if(!m)return false;"
    "var imgs=m.getElementsByTagName('img');if(imgs.length!==10)return false;"
    "for(var i=0;i<imgs.length;i++){if(!imgs[i].complete||!imgs[i].naturalWidth)return false;}"
    "return true;})()";

bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

bool iconsReady(MainForm &f)
{
    int answer = -1;
    f.WebFrame.engine()->runScript(QString::fromLatin1(kIconsReady),
                                   [&](const QVariant &v) { answer = v.toBool() ? 1 : 0; });
    waitFor([&] { return answer >= 0; }, 10000);
    return answer == 1;
}

// Click to icons: the page's load event, then the icons confirmed by the page itself.
double timeOneView(MainForm &f, bool &loaded)
{
    loaded = false;
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(f.LevelBtn.widget(), Qt::LeftButton, {},
                      f.LevelBtn.widget()->rect().center());
    if (!waitFor([&] { return loaded; }, 20000))
        return -1;
    if (!waitFor([&] { return iconsReady(f); }, 20000))
        return -1;
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODULE [VIEWS|--cold]\n", argv[0]);
        return 2;
    }
    const bool cold = argc > 2 && QByteArray(argv[2]) == "--cold";
    const int views = argc > 2 && !cold ? std::max(1, std::atoi(argv[2])) : 30;

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
    const auto put = [&](const char *rel, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(rel)));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    put("inc/data/mylevel.ini", " 1234 \r\n");
    put("inc/data/appuser.ini", "1\r\n"); // no usage report from a benchmark

    sumwick::form::FormEnv env = sumwick::form::FormEnv::system();
    env.dataRoot = dir.path();
    env.browserModule = QString::fromLocal8Bit(argv[1]);
    MainForm form(env);
    if (cold) {
        // The data tree as start-up leaves it, but no page asked for yet.
        sumwick::storage::ensureFolders(dir.path());
        sumwick::storage::writeMissingDefaults(dir.path(), QString());
        form.MyLevel.setText(QStringLiteral("1234"));
        form.show();
    } else {
        form.Form_Load();
    }
    if (!waitFor([&] { return form.WebFrame.engine() != nullptr; }, 30000)) {
        std::printf("reward_view_ms: failed (no web engine)\n");
        return 1;
    }
    bool loaded = false;
    form.WebFrame.engine()->setLoadFinished([&](bool ok) { loaded = loaded || ok; });

    if (cold) {
        const double ms = timeOneView(form, loaded);
        std::printf("reward_view_cold_once %.2f\n", ms);
        return ms < 0;
    }

    // The preloaded page must be complete before the first measured click.
    if (!waitFor([&] { return iconsReady(form); }, 30000)) {
        std::printf("reward_view_ms: failed (preloaded page never showed)\n");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < views; ++i) {
        const double ms = timeOneView(form, loaded);
        if (ms < 0) {
            std::printf("reward_view_ms: failed (view %d)\n", i);
            return 1;
        }
        times.push_back(ms);
        // Back to a question, as a child does between two looks at the stars.
        QTest::mouseClick(form.JS1.widget(), Qt::LeftButton, {}, form.JS1.widget()->rect().center());
        QTest::qWait(30);
    }
    std::printf("reward_view_ms_preloaded: %.1f ms (median of %zu, min %.1f, max %.1f; goal <= 40)\n",
                median(times), times.size(), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    return 0;
}
