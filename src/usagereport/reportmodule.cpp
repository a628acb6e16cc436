// The usage report as a module of its own: loaded when a report is due, with Qt Network.

#include "sumwick/usagereport/reportsender.h"
#include "sumwick/usagereport/usagereport.h"

#include <memory>

namespace {

class NetworkReportSender final : public sumwick::usagereport::ReportSender {
public:
    void start(const QUrl &url, std::function<void(const QByteArray &, bool)> done) override
    {
        // A new request replaces one still running, which is aborted unanswered.
        report_ = std::make_unique<sumwick::usagereport::UsageReport>();
        QObject::connect(report_.get(), &sumwick::usagereport::UsageReport::finished, report_.get(),
                         [done = std::move(done)](const QByteArray &answer, bool ok) {
                             if (done)
                                 done(answer, ok);
                         });
        report_->start(url);
    }

private:
    std::unique_ptr<sumwick::usagereport::UsageReport> report_;
};

} // namespace

extern "C" Q_DECL_EXPORT sumwick::usagereport::ReportSender *sumwick_create_report_sender()
{
    return new NetworkReportSender;
}
