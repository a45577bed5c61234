#pragma once
#include "control.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace zozi::sim {

// JSON lines over a local socket: any number of clients, each line answered in order.
class ControlServer : public QObject {
    Q_OBJECT
public:
    explicit ControlServer(Simulator& sim, QObject* parent = nullptr);
    ~ControlServer() override;

    // Listens at path, replacing a stale socket file left there.
    bool listen(const QString& path, QString* error = nullptr);
    QString path() const;

private:
    void onConnection();
    void onReadable(QLocalSocket* s);

    ControlProtocol protocol_;
    QLocalServer* server_;
};

} // namespace zozi::sim
