// The usage report as a module of its own: loaded when a report is due, with Qt Network.

#include "sumwick/report/reportsender.h"
#include "sumwick/report/usagereport.h"

#include <memory>

namespace {

class NetworkReportSender final : public sumwick::report::ReportSender {
public:
    void start(const QUrl &url, std::function<void(const QByteArray &, bool)> done) override
    {
        // A new request replaces one still running, which is aborted unanswered.
        report_ = std::make_unique<sumwick::report::UsageReport>();
        QObject::connect(report_.get(), &sumwick::report::UsageReport::finished, report_.get(),
                         [done = std::move(done)](const QByteArray &answer, bool ok) {
                             if (done)
                                 done(answer, ok);
                         });
        report_->start(url);
    }

private:
    std::unique_ptr<sumwick::report::UsageReport> report_;
};

} // namespace

extern "C" Q_DECL_EXPORT sumwick::report::ReportSender *sumwick_create_report_sender()
{
    return new NetworkReportSender;
}
