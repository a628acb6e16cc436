#pragma once

// Runs a script in the window's reward view and waits for its answer.

#include "sumwick/form/browserengine.h"
#include "sumwick/form/mainform.h"

#include <QTest>
#include <QVariant>

inline QVariant runScript(sumwick::form::MainForm &f, const QString &script)
{
    QVariant result;
    bool done = false;
    f.WebFrame.engine()->runScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("<no answer>");
    return result;
}
