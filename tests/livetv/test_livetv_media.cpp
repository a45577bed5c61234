// The live screen with the real media backend: clips made here by Debian's ffmpeg from a test
// pattern, played in video mode and served as a TV channel from a loopback HTTP server.
#include "livetv/media.h"
#include "livetv_fixture.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace zozi;
using namespace zozi::testing;

namespace {

// Serves one file to every GET, as a plain HTTP/1.0 reply.
class OneFileServer : public QTcpServer {
public:
    explicit OneFileServer(QByteArray body) : body_(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    request_ += s->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    request_.clear();
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
                    s->write(body_);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray body_;
    QByteArray request_;
};

} // namespace

class TestLivetvMedia : public QObject {
    Q_OBJECT
    QString ffmpeg;

    // A short clip of the moving test pattern.
    bool clip(const QString& path, const QString& pattern, const char* format = nullptr)
    {
        QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                         pattern + QStringLiteral("=size=160x120:rate=25:duration=0.8"), QStringLiteral("-c:v"),
                         QString::fromLatin1(format ? "libx264" : "mpeg4")};
        if (format) args << QStringLiteral("-f") << QString::fromLatin1(format);
        // The index first, so the clip plays while it is still arriving.
        else args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
        args << path;
        return QProcess::execute(ffmpeg, args) == 0;
    }

private slots:
    void initTestCase()
    {
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) QSKIP("ffmpeg is not installed (scripts/setup.sh installs it)");
    }

    void videosPlayOneAfterAnotherPastBadFiles()
    {
        LiveRig rig;
        const QString a = rig.dir.filePath(QStringLiteral("a.mp4"));
        QVERIFY(clip(a, QStringLiteral("testsrc")));
        const QString broken = rig.dir.filePath(QStringLiteral("broken.mp4"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(50000, '\x17'));
        f.close();
        const QString missing = rig.dir.filePath(QStringLiteral("missing.mp4"));
        rig.list(livetv::List::Videos, {a, broken, missing});
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        Form_livetv& s = rig.make(false, 1, false);
        QSignalSpy started(&s, &Form_livetv::videoStarted);
        s.Form_Load();
        auto* surface = static_cast<livetv::VideoSurface*>(s.videoSurface());
        // After the good clip ends the next pick must be another entry, and both others are
        // bad: a second start of the clip means the chain went past them by itself.
        const auto clipStarts = [&] {
            int n = 0;
            for (const QList<QVariant>& args : started) n += args.first().toString() == a ? 1 : 0;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(clipStarts() >= 2, 40000);
        QVERIFY(surface->framesShown() > 0);
        QVERIFY(s.videoVisible());
    }

    void tvChannelFromALoopbackServer()
    {
        LiveRig rig;
        // A live channel's usual form: H.264 in an MPEG transport stream.
        const QString ts = rig.dir.filePath(QStringLiteral("live.ts"));
        QVERIFY(clip(ts, QStringLiteral("smptebars"), "mpegts"));
        QFile f(ts);
        QVERIFY(f.open(QIODevice::ReadOnly));
        OneFileServer server(f.readAll());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/live.ts").arg(server.serverPort());
        rig.set(QStringLiteral("endereco_tv"), address);
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("TV"));
        Form_livetv& s = rig.make(false);
        auto* surface = static_cast<livetv::VideoSurface*>(s.videoSurface());
        QCOMPARE(s.tvAddress(), address);
        QVERIFY(!s.tvPlaceholderShown());
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() > 0, 20000);
        QVERIFY(!s.tvPlaceholderShown());
    }

    // Frames are pictures over the player's shared slots, not copies: one kept aside (as a
    // screen keeps the frame on show) is never written over while later frames go on coming,
    // and it stays readable after the player is gone.
    void aKeptFrameIsNeverWrittenOver()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("moving.mp4"));
        QVERIFY(QProcess::execute(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("testsrc=size=160x120:rate=25:duration=4"),
                                           QStringLiteral("-c:v"), QStringLiteral("mpeg4"), a}) == 0);
        auto player = livetv::makeMediaPlayback({160, 120});
        QImage kept, keptPixels, onShow;
        int later = 0;
        connect(player.get(), &livetv::Playback::frameReady, this, [&](const QImage& f) {
            if (kept.isNull()) {
                kept = f;
                keptPixels = f.copy();
                return;
            }
            onShow = f; // the screen lets go of the frame before
            ++later;
        });
        player->play(QUrl::fromLocalFile(a));
        QTRY_VERIFY_WITH_TIMEOUT(later >= 20, 20000);
        QCOMPARE(kept, keptPixels);
        QVERIFY(onShow != keptPixels); // the pattern moved on meanwhile
        player.reset();
        QCOMPARE(kept, keptPixels);
    }

    void tvChannelThatDoesNotAnswer()
    {
        LiveRig rig;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there any more
        rig.set(QStringLiteral("endereco_tv"), QStringLiteral("http://127.0.0.1:%1/tv.ts").arg(port));
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("TV"));
        Form_livetv& s = rig.make(false);
        QTRY_VERIFY_WITH_TIMEOUT(s.tvPlaceholderShown(), 20000);
        QVERIFY(s.retryPending());
    }
};

QTEST_MAIN(TestLivetvMedia)
#include "test_livetv_media.moc"
