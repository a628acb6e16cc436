#pragma once

#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

// A small HTTP/1.1 server on 127.0.0.1 for the report tests. It records every request it
// gets and answers it the way the current case asks, including the ways real servers fail.
class FakeHttpServer {
public:
    enum class Mode {
        Answer,      // status and body, Content-Length, then close
        Chunked,     // status 200, the body as one chunk, then close
        Silent,      // reads the request and never answers
        CloseAtOnce, // closes every connection as soon as it is accepted
        Flood,       // status 200 and floodBytes of "1", fed as the client reads them
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query, as on the request line
        QList<QByteArray> headerLines;
        QByteArray body; // every byte after the header, also ones that came later

        QByteArray header(const QByteArray &name) const {
            for (const QByteArray &line : headerLines) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                    return line.mid(colon + 1).trimmed();
            }
            return {};
        }
    };

    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray body = "1";
    qint64 floodBytes = 64ll * 1024 * 1024;

    QList<Request> requests;
    int accepted = 0;
    int closedByClient = 0; // connections the client closed before the server did
    int answered = 0;       // answers written out completely and closed by the server
    qint64 floodWritten = 0;

    bool listen(quint16 port = 0) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { acceptAll(); });
        return server_.listen(QHostAddress::LocalHost, port);
    }
    quint16 port() const { return server_.serverPort(); }

    void reset(Mode m, int st = 200, const QByteArray &b = QByteArray()) {
        mode = m;
        status = st;
        body = b;
        requests.clear();
        accepted = closedByClient = answered = 0;
        floodWritten = 0;
    }

    // Connections still open, for example a request that is still waiting for its answer.
    int openConnections() const {
        int n = 0;
        for (const auto &c : conns_)
            if (c->socket && c->socket->state() == QAbstractSocket::ConnectedState)
                ++n;
        return n;
    }

private:
    struct Conn {
        QTcpSocket *socket = nullptr;
        QByteArray buffer;
        int requestIndex = -1;
        bool serverClosing = false;
        qint64 floodQueued = 0;
    };

    static QByteArray reason(int st) {
        switch (st) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    void acceptAll() {
        while (QTcpSocket *s = server_.nextPendingConnection()) {
            ++accepted;
            auto c = std::make_shared<Conn>();
            c->socket = s;
            conns_.append(c);
            if (mode == Mode::CloseAtOnce) {
                c->serverClosing = true;
                s->abort();
                continue;
            }
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, c] { onRead(*c); });
            QObject::connect(s, &QTcpSocket::bytesWritten, s,
                             [this, c](qint64 n) { onWritten(*c, n); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, c] {
                if (c->serverClosing)
                    ++answered;
                else
                    ++closedByClient;
            });
        }
    }

    void onRead(Conn &c) {
        const QByteArray in = c.socket->readAll();
        if (c.requestIndex >= 0) {
            requests[c.requestIndex].body += in;
            return;
        }
        c.buffer += in;
        const qsizetype end = c.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        QList<QByteArray> lines = c.buffer.left(end).split('\n');
        for (QByteArray &l : lines)
            l = l.trimmed();
        const QList<QByteArray> first = lines.takeFirst().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        r.headerLines = lines;
        r.body = c.buffer.mid(end + 4);
        c.requestIndex = int(requests.size());
        requests.append(r);
        respond(c);
    }

    void respond(Conn &c) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                          "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        switch (mode) {
        case Mode::Silent:
        case Mode::CloseAtOnce:
            return;
        case Mode::Answer:
            c.socket->write(head + "Content-Length: " + QByteArray::number(body.size()) +
                            "\r\n\r\n" + body);
            break;
        case Mode::Chunked:
            c.socket->write(head + "Transfer-Encoding: chunked\r\n\r\n" +
                            QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n");
            break;
        case Mode::Flood:
            c.socket->write(head + "Content-Length: " + QByteArray::number(floodBytes) +
                            "\r\n\r\n");
            topUp(c);
            return;
        }
        c.serverClosing = true;
        c.socket->disconnectFromHost();
    }

    // Keeps about a megabyte queued: the whole body never sits in memory, and what the
    // client never read is never counted as written.
    void topUp(Conn &c) {
        static const QByteArray piece(256 * 1024, '1');
        while (c.socket->bytesToWrite() < 1024 * 1024 && c.floodQueued < floodBytes) {
            const qint64 n = qMin<qint64>(piece.size(), floodBytes - c.floodQueued);
            c.socket->write(piece.constData(), n);
            c.floodQueued += n;
        }
        if (c.floodQueued >= floodBytes && !c.serverClosing) {
            c.serverClosing = true;
            c.socket->disconnectFromHost();
        }
    }

    void onWritten(Conn &c, qint64 n) {
        if (mode != Mode::Flood)
            return;
        floodWritten += n;
        if (c.socket->state() == QAbstractSocket::ConnectedState)
            topUp(c);
    }

    QTcpServer server_;
    QList<std::shared_ptr<Conn>> conns_;
};
