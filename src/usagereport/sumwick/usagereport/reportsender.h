#pragma once

#include <QByteArray>
#include <QUrl>
#include <functional>

namespace sumwick::usagereport {

// The only answer that acknowledges a report: status 2xx and the body "1".
inline bool acknowledges(const QByteArray &answer, bool ok)
{
    return ok && answer == "1";
}

// What the window needs to send the usage report. The module behind it is loaded only when a
// report is due, so Qt Network and the libraries it pulls in are not linked at start-up.
class ReportSender {
public:
    virtual ~ReportSender() = default;
    // One GET; done runs once, later, with the answer's first bytes and whether the request
    // succeeded.
    virtual void start(const QUrl &url, std::function<void(const QByteArray &, bool)> done) = 0;
};

// The one symbol the module exports.
using CreateReportSender = ReportSender *(*)();
inline constexpr const char *createReportSenderSymbol = "sumwick_create_report_sender";

} // namespace sumwick::usagereport
