#pragma once

#include "sumwick/usagereport/reportsender.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace sumwick::usagereport {

// One asynchronous GET that records a start of the program. The window stays live while it
// runs; it gives up after its own time limit and keeps only the first few bytes of the
// answer, as the only answer that counts is the single byte "1".
class UsageReport : public QObject {
    Q_OBJECT
public:
    static constexpr int answerBytes = 8;
    static constexpr int defaultTimeoutMs = 15000;

    explicit UsageReport(QObject *parent = nullptr);
    ~UsageReport() override;

    void start(const QUrl &url, int timeoutMs = defaultTimeoutMs);
    bool isRunning() const { return !reply_.isNull(); }

    // True for the one answer that acknowledges the report: status 2xx and the body "1".
    static bool acknowledges(const QByteArray &answer, bool ok)
    {
        return usagereport::acknowledges(answer, ok);
    }

signals:
    // The answer's first bytes, and whether the request succeeded (no network error, no
    // time-out, a 2xx status). Sent once per start().
    void finished(const QByteArray &answer, bool ok);

private:
    void readSome();
    void done();

    std::unique_ptr<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> reply_;
    QByteArray answer_;
    bool tooLong_ = false;
};

} // namespace sumwick::usagereport
