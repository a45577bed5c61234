#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace zozi::sim {

// The simulator's end of the serial line: the master of a pseudo-terminal whose slave the
// program opens through a stable symlink. The simulator keeps a slave descriptor of its own
// open, so the master never sees a hang-up while the program has the port closed. That also
// keeps the terminal alive across the program's runs, so the exclusive-use flag its serial
// port sets is cleared now and then: a program killed with the port open must find it free.
class PtyLine : public QObject {
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;

    // Opens a fresh pseudo-terminal and points linkPath at its slave (an existing link or
    // file there is replaced). false with the reason in error on failure.
    bool open(const QString& linkPath, QString* error = nullptr);
    void close();
    bool isOpen() const { return master_ >= 0; }
    QString linkPath() const { return link_; }
    QString slavePath() const { return slave_; }
    // The rate the program set on its end of the line; 0 when unknown.
    int clientBaud() const;

    // Queues bytes to go out delayUs from now: in one write, or, with charUs > 0, one
    // character every charUs. onFirstWrite runs when the first byte goes out.
    void send(const QByteArray& bytes, qint64 delayUs, qint64 charUs = 0, std::function<void()> onFirstWrite = {});
    void dropPending() { queue_.clear(); }

    // Read notifications so far; a notifier spinning on a dead line would make this run away.
    quint64 wakeups() const { return wakeups_; }

signals:
    void received(const QByteArray& bytes);

private:
    struct Pending {
        qint64 dueUs;
        quint64 order;
        QByteArray bytes;
        std::function<void()> onWrite;
    };
    void onReadable();
    void writeDue();
    void armTimer();

    int master_ = -1;
    int keepSlave_ = -1;
    QString link_;
    QString slave_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer outTimer_;
    QTimer rearm_;
    QTimer unlock_;
    QElapsedTimer clock_;
    std::vector<Pending> queue_;
    quint64 order_ = 0;
    quint64 wakeups_ = 0;
};

} // namespace zozi::sim
