#pragma once
// A live screen on a fresh data folder, with a fake main screen (table count and amount
// texts) and, unless a test wants the real one, a player that only records what it is told.
#include "common/picturecache.h"
#include "livetv/form_livetv.h"
#include "livetv/tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace zozi::testing {

class FakePlayback : public livetv::Playback {
public:
    void play(const QUrl& source) override
    {
        source_ = source;
        played << source.toString();
    }
    QUrl source() const override { return source_; }
    void close() override
    {
        source_ = QUrl();
        ++closes;
    }
    // What the backend would report.
    void end() { emit ended(); }
    void fail() { emit failed(QStringLiteral("cannot open")); }

    QStringList played;
    int closes = 0;

private:
    QUrl source_;
};

// Looks for the file at once, on the screen thread: with the fake player, the screen's steps
// follow each other without waits.
class ImmediateFileCheck : public livetv::FileCheck {
public:
    void ask(quint64 ticket, const QString& path) override { emit answered(ticket, QFileInfo(path).isFile()); }
};

// The disk as the off-thread file checks see it, with answers a test can hold: the check of a
// held path waits on its worker until released. A check made on the screen thread is counted
// instead (it would have frozen the screen) and answered at once.
class HeldFiles {
public:
    // Checks wait for a held answer however long it is held: the test says when it comes.
    HeldFiles() : s_(std::make_shared<State>())
    {
        setFileProbe([s = s_](const QString& path) { return s->look(path); });
        setFileCheckBound(3600 * 1000);
    }
    ~HeldFiles()
    {
        setFileProbe({});
        setFileCheckBound(kFileCheckMs);
        release();
    }
    void hold(const QString& path)
    {
        const QMutexLocker lock(&s_->m);
        s_->held << path;
    }
    void release()
    {
        const QMutexLocker lock(&s_->m);
        s_->held.clear();
        s_->freed.wakeAll();
    }
    // Checks of path waiting on their workers now.
    int waiting(const QString& path) const
    {
        const QMutexLocker lock(&s_->m);
        return int(s_->waiting.count(path));
    }
    int onScreenThread() const { return s_->onScreen.load(); }

private:
    struct State {
        QMutex m;
        QWaitCondition freed;
        QSet<QString> held;
        QStringList waiting;
        std::atomic<int> onScreen{0};

        bool look(const QString& path)
        {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                ++onScreen;
            } else {
                const QMutexLocker lock(&m);
                waiting << path;
                while (held.contains(path)) freed.wait(&m);
                waiting.removeOne(path);
            }
            return QFileInfo(path).isFile();
        }
    };
    std::shared_ptr<State> s_;
};

// Every file check made so far has answered on the screen thread (or found its asker gone).
inline bool fileAnswersIn()
{
    if (!QTest::qWaitFor([] { return fileChecksRunning() == 0; })) return false;
    // The answers were posted before their workers ended: an event posted now comes after them.
    auto marker = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [marker] { *marker = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([marker] { return *marker; });
}

struct LiveRig {
    QTemporaryDir dir;
    int tables = 0;
    QStringList amounts = QStringList(48);
    int endRequests = 0;
    FakePlayback* fake = nullptr; // owned by the screen once made
    std::unique_ptr<Form_livetv> screen;

    LiveRig()
    {
        QDir::setCurrent(dir.path());
        livetv::prepareDatabase();
    }
    ~LiveRig()
    {
        screen.reset();
        QDir::setCurrent(QDir::tempPath());
    }

    void set(const QString& field, const QVariant& v) { livetv::writeConfigValue(field, v); }
    void list(livetv::List which, const QStringList& entries) { livetv::writeList(which, entries); }

    // A picture of one colour in the data folder; returns its full path.
    QString picture(const QString& name, QColor colour, QSize size = {300, 200})
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        QPainter(&img).fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), colour.darker());
        const QString path = dir.filePath(name);
        img.save(path);
        return path;
    }
    // An (empty) file standing in for a video the fake player "plays".
    QString videoFile(const QString& name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("clip");
        return f.fileName();
    }

    Form_livetv& make(bool fakePlayer = true, quint32 seed = 1, bool load = true)
    {
        LiveHost host;
        host.tableCount = [this] { return tables; };
        host.valorAPagar = [this](int i) { return amounts.value(i); };
        host.endProgram = [this] { ++endRequests; };
        screen = std::make_unique<Form_livetv>(std::move(host));
        screen->setRandomSeed(seed);
        if (fakePlayer) screen->setFileCheck(std::make_unique<ImmediateFileCheck>());
        if (fakePlayer)
            screen->setPlayerFactory([this] {
                auto p = std::make_unique<FakePlayback>();
                fake = p.get();
                return std::unique_ptr<livetv::Playback>(std::move(p));
            });
        if (load) screen->Form_Load();
        return *screen;
    }
};

} // namespace zozi::testing
