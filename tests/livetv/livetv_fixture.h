#pragma once
// A live screen on a fresh data folder, with a fake main screen (table count and amount
// texts) and, unless a test wants the real one, a player that only records what it is told.
#include "livetv/form_livetv.h"
#include "livetv/tables.h"

#include <QDir>
#include <QFileInfo>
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
