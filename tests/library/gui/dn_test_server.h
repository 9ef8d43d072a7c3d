// A small HTTP server inside the test program, on 127.0.0.1 only, that serves
// a download server folder and misbehaves on request: error statuses, bodies
// without a length, trickled or stalled bodies, connections closed in the
// middle, redirects. It answers one request per connection and closes it. The
// number of requests it serves and the life of each connection are bounded.
// DnFloodServer, below, sends an endless body from a thread of its own.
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
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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
        // A Location header (with a 3xx status: a redirect).
        QByteArray location = {};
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

    static QByteArray head(int status, qint64 length, const QByteArray &location = {})
    {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
        if (length >= 0)
            h += "Content-Length: " + QByteArray::number(length) + "\r\n";
        if (!location.isEmpty())
            h += "Location: " + location + "\r\n";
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
            s->write(head(r.status, r.body.size(), r.location) + r.body);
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

// A server on 127.0.0.1 that answers every request (up to maxConnections,
// one at a time) with a body without a length that goes on until `limit`
// bytes are sent, the client goes away, or `lifeMs` has passed. It runs on a
// thread of its own, so it keeps sending while the test's thread is busy, and
// counts the bytes the network took from it.
class DnFloodServer {
public:
    explicit DnFloodServer(uint64_t limit, int maxConnections = 2, int lifeMs = 15000)
        : limit_(limit), maxConnections_(maxConnections), lifeMs_(lifeMs)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(listen_, 4) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~DnFloodServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listen_ >= 0)
            ::close(listen_);
    }
    bool listening() const { return port_ != 0; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The body bytes sent so far, over all connections.
    uint64_t sent() const { return sent_; }

private:
    using Clock = std::chrono::steady_clock;

    void run()
    {
        const auto end = Clock::now() + std::chrono::milliseconds(lifeMs_);
        for (int served = 0; served < maxConnections_ && !stop_ && Clock::now() < end;) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            ++served;
            serve(c, end);
            ::close(c);
        }
    }

    void serve(int c, Clock::time_point end)
    {
        // The request's head, then the endless body.
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            pollfd p{c, POLLIN, 0};
            if (stop_ || Clock::now() >= end || ::poll(&p, 1, 50) < 0)
                return;
            if (!(p.revents & POLLIN))
                continue;
            const ssize_t k = ::recv(c, buf, sizeof buf, 0);
            if (k <= 0)
                return;
            request.append(buf, size_t(k));
        }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Connection: close\r\n\r\n";
        if (::send(c, head.data(), head.size(), MSG_NOSIGNAL) != ssize_t(head.size()))
            return;
        const std::string chunk(64 * 1024, 'f');
        uint64_t mine = 0;
        while (mine < limit_ && !stop_ && Clock::now() < end) {
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 50) < 0 || (p.revents & (POLLERR | POLLHUP)))
                return;
            if (!(p.revents & POLLOUT))
                continue;
            const ssize_t k = ::send(c, chunk.data(), size_t(std::min<uint64_t>(chunk.size(), limit_ - mine)),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (k < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (k <= 0)
                return;
            mine += uint64_t(k);
            sent_ += uint64_t(k);
        }
    }

    uint64_t limit_;
    int maxConnections_, lifeMs_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sent_{0};
    std::thread thread_;
};
