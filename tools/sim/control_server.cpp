/*
 * Answers JSON lines on a local socket: each complete line a client sends goes through one shared
 * ControlProtocol, and the compact reply goes back on the same socket. listen() opens the socket;
 * after that onConnection() ties each new client to onReadable().
 */
#include "control_server.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace zozi::sim {

namespace {
constexpr qint64 kMaxLine = 1 << 20; // a client that never sends a newline is cut off here
}

ControlServer::ControlServer(Simulator& sim, QObject* parent)
    : QObject(parent), protocol_(sim), server_(new QLocalServer(this))
{
    connect(server_, &QLocalServer::newConnection, this, &ControlServer::onConnection);
}

ControlServer::~ControlServer() = default;

bool ControlServer::listen(const QString& path, QString* error)
{
    // A socket file left by a process that died would make the listen() below fail, so it goes
    // first.
    QLocalServer::removeServer(path);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(path)) return true;
    if (error) *error = server_->errorString();
    return false;
}

QString ControlServer::path() const { return server_->fullServerName(); }

void ControlServer::onConnection()
{
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        connect(s, &QLocalSocket::readyRead, this, [this, s] { onReadable(s); });
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
}

void ControlServer::onReadable(QLocalSocket* s)
{
    while (s->canReadLine()) {
        const QByteArray line = s->readLine();
        const QJsonObject reply = protocol_.handle(line);
        s->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    }
    // Only a line without its newline can be left here, as the loop has answered the complete
    // ones.
    if (s->bytesAvailable() > kMaxLine) {
        s->write(QByteArrayLiteral("{\"ok\":false,\"error\":\"line too long\"}\n"));
        s->disconnectFromServer();
    }
    s->flush();
}

} // namespace zozi::sim
