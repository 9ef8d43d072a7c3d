// A small HTTP server inside the test program, on 127.0.0.1 only, that serves
// a download server folder and misbehaves on request: error statuses, bodies
// without a length, trickled or stalled bodies, connections closed in the
// middle. It answers one request per connection and closes it. The number of
// requests it serves and the life of each connection are bounded.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class DnTestServer : public QObject {
public:
    enum class Mode {
        Normal,       // status, Content-Length, body
        NoLength,     // no Content-Length: the body ends when the connection closes
        Trickle,      // the body a chunk at a time (with a length unless noLength)
        CloseMidBody, // Content-Length of the whole body, half of it, then the connection closes
        Stall,        // the headers and a first chunk, then nothing
    };
    struct Route {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Normal;
        int chunk = 512;
        int intervalMs = 10;
        bool noLength = false;
        // Trickle: each chunk after the first waits until this holds.
        std::function<bool()> gate = {};
    };

    // Connections older than this are dropped, whatever they are doing.
    static constexpr int kConnectionLifeMs = 20000;
    // Requests beyond this many are refused by closing the connection.
    int maxRequests = 200;

    DnTestServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection())
                accept(s);
        });
    }

    bool listening() const { return server_.isListening(); }
    std::string host() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }

    // The answer for a file of the server folder (by its plain name).
    void route(const QString &file, Route r) { routes_[file] = std::move(r); }
    void route(const QString &file, const QByteArray &body) { routes_[file] = Route{200, body}; }
    void clear() { routes_.clear(); requests.clear(); }

    // The plain names of the files requested, in order; anything outside the
    // server folder is recorded with its whole path.
    QStringList requests;

private:
    void accept(QTcpSocket *s)
    {
        s->setParent(this);
        auto *life = new QTimer(s);
        life->setSingleShot(true);
        connect(life, &QTimer::timeout, s, [s] { s->abort(); s->deleteLater(); });
        life->start(kConnectionLifeMs);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
            buffer->append(s->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer->size() > 16384)
                    s->abort();
                return;
            }
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            disconnect(s, &QTcpSocket::readyRead, this, nullptr);
            if (line.size() < 2 || requests.size() >= maxRequests) {
                s->abort();
                return;
            }
            serve(s, line[1]);
        });
    }

    static QByteArray head(int status, qint64 length)
    {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
        if (length >= 0)
            h += "Content-Length: " + QByteArray::number(length) + "\r\n";
        return h + "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    }

    void serve(QTcpSocket *s, const QByteArray &target)
    {
        const QByteArray prefix = "/tolva/jigsaws_yem/";
        const QString file = target.startsWith(prefix) ? QUrl::fromPercentEncoding(target.mid(prefix.size()))
                                                       : QString::fromLatin1(target);
        requests << file;
        const auto it = routes_.constFind(file);
        if (it == routes_.constEnd()) {
            const QByteArray page = "<html><body>404 Not Found</body></html>\n";
            s->write(head(404, page.size()) + page);
            s->disconnectFromHost();
            return;
        }
        const Route r = *it;
        switch (r.mode) {
        case Mode::Normal:
            s->write(head(r.status, r.body.size()) + r.body);
            s->disconnectFromHost();
            break;
        case Mode::NoLength:
            s->write(head(r.status, -1) + r.body);
            s->disconnectFromHost();
            break;
        case Mode::CloseMidBody:
            s->write(head(r.status, r.body.size()) + r.body.left(r.body.size() / 2));
            s->disconnectFromHost();
            break;
        case Mode::Stall:
            s->write(head(r.status, r.body.size()) + r.body.left(r.chunk));
            break;
        case Mode::Trickle: {
            s->write(head(r.status, r.noLength ? -1 : r.body.size()));
            auto *t = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            connect(t, &QTimer::timeout, s, [s, t, r, sent] {
                if (*sent > 0 && r.gate && !r.gate())
                    return;
                s->write(r.body.mid(*sent, r.chunk));
                *sent += r.chunk;
                if (*sent >= r.body.size()) {
                    t->stop();
                    s->disconnectFromHost();
                }
            });
            t->start(r.intervalMs);
            break;
        }
        }
    }

    QTcpServer server_;
    QHash<QString, Route> routes_;
};
