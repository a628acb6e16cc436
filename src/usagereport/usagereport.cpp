/*
 * Runs one GET per start() on a manager made on first use, keeping at most answerBytes of the
 * body. readSome() and done() share reply_, answer_ and tooLong_: a body longer than answerBytes
 * sets tooLong_ and aborts, which makes done() report failure. done() emits finished once.
 */
#include "sumwick/usagereport/usagereport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace sumwick::usagereport {

UsageReport::UsageReport(QObject *parent) : QObject(parent) {}

UsageReport::~UsageReport()
{
    // Disconnecting first stops the abort's finished signal from reaching done() and emitting
    // during destruction.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

void UsageReport::start(const QUrl &url, int timeoutMs)
{
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    answer_.clear();
    tooLong_ = false;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    reply_ = manager_->get(request);
    // Nothing larger than a few bytes can be the acknowledgement: keep memory bounded.
    reply_->setReadBufferSize(4096);
    connect(reply_, &QNetworkReply::readyRead, this, &UsageReport::readSome);
    connect(reply_, &QNetworkReply::finished, this, &UsageReport::done);
}

void UsageReport::readSome()
{
    if (!reply_)
        return;
    if (answer_.size() < answerBytes)
        answer_ += reply_->read(answerBytes - answer_.size());
    // For example, body "1" leaves nothing available, but a nine-byte body leaves one byte.
    if (reply_->bytesAvailable() > 0) {
        // More than the few bytes an acknowledgement has: stop listening to it.
        tooLong_ = true;
        reply_->abort();
    }
}

void UsageReport::done()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    // Bytes that arrive with finished, without another readyRead, are read here.
    if (!tooLong_ && reply->isOpen() && answer_.size() < answerBytes)
        answer_ += reply->read(answerBytes - answer_.size());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !tooLong_ && reply->error() == QNetworkReply::NoError && status >= 200 &&
                    status < 300;
    // Cleared before the emit, so isRunning() is already false inside finished handlers.
    reply_ = nullptr;
    reply->deleteLater();
    emit finished(answer_, ok);
}

} // namespace sumwick::usagereport
