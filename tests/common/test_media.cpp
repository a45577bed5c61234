#include "common/media.h"
#include "common/picturecache.h"

#include <QImageReader>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <QtEndian>
#include <QtTest>

using namespace zozi::media;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small PNG of one colour.
bool writePicture(const QString& path)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture.save(path, "PNG");
}

quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// A file on a share that does not answer: a pipe nobody writes to, so that opening it holds,
// and whose look (is it a file?) holds as well, until the share answers.
class DeadFile {
public:
    explicit DeadFile(const QString& path) : path_(path), s_(std::make_shared<State>())
    {
        made_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        zozi::setFileProbe([s = s_, path](const QString& asked) {
            if (asked == path) {
                const QMutexLocker lock(&s->m);
                while (!s->answers) s->freed.wait(&s->m);
            }
            return QFileInfo(asked).isFile();
        });
    }
    ~DeadFile()
    {
        answer();
        zozi::setFileProbe({});
    }
    bool made() const { return made_; }
    // The share answers: a look finds what is there, an open that holds finds the pipe empty.
    void answer()
    {
        {
            const QMutexLocker lock(&s_->m);
            s_->answers = true;
            s_->freed.wakeAll();
        }
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }

private:
    struct State {
        QMutex m;
        QWaitCondition freed;
        bool answers = false;
    };
    QString path_;
    std::shared_ptr<State> s_;
    bool made_ = false;
};

// A file on a share that stops answering mid-file: a pipe the test holds open for writing and
// writes nothing to, so the reader's open goes through and its first read holds, until the
// pipe is let go (the read then ends with nothing). Looked at, it is a file, so the picture
// cache reads it too.
class StalledFile {
public:
    explicit StalledFile(const QString& path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) return;
        // Linux opens a pipe for reading and writing at once, without waiting for a reader.
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR);
        zozi::setFileProbe([path](const QString& asked) { return asked == path || QFileInfo(asked).isFile(); });
    }
    ~StalledFile()
    {
        letGo();
        zozi::setFileProbe({});
    }
    bool made() const { return fd_ >= 0; }
    // What the share gave before it stopped answering.
    bool give(const QByteArray& bytes) const { return ::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size(); }
    void letGo()
    {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

// One way the program asks for a picture file; its answer comes on the screen thread: whether
// the file was there as a picture.
using Answer = std::shared_ptr<std::optional<bool>>;
void askFor(const QString& how, const QString& path, QObject* context, Answer answer)
{
    const auto tell = [answer](bool there) {
        QMetaObject::invokeMethod(qApp, [answer, there] { *answer = there; }, Qt::QueuedConnection);
    };
    if (how == QLatin1String("choice")) {
        zozi::checkPicture(context, path, tell);
    } else if (how == QLatin1String("preview")) {
        zozi::startPictureRead(
            path, [path, tell] { tell(!zozi::decodePicture(path, QSize(32, 32), zozi::Fit::Keep).isNull()); },
            [tell] { tell(false); });
    } else if (how == QLatin1String("there")) {
        zozi::checkFiles(context, {path}, [answer](const QList<bool>& present) { *answer = present.value(0); });
    } else {
        const QSize box = how == QLatin1String("photo") ? QSize(64, 64) : QSize(128, 128);
        zozi::PictureCache& cache = zozi::PictureCache::instance();
        auto* ready = new QObject(context);
        QObject::connect(&cache, &zozi::PictureCache::ready, ready, [&cache, ready, path, box, answer](const QString& p) {
            if (p != path || !cache.known(path, box)) return;
            ready->deleteLater();
            *answer = !cache.get(path, box).isNull();
        });
        cache.get(path, box);
    }
}

} // namespace

class TestMedia : public QObject {
    Q_OBJECT

    QTemporaryDir shipped; // ensureAssets into an empty folder, once
    QString previousCurrent;

private slots:
    void initTestCase()
    {
        QVERIFY(shipped.isValid());
        ensureAssets(shipped.path());
        previousCurrent = QDir::currentPath();
    }
    void cleanup() { QDir::setCurrent(previousCurrent); }

    // Every picture the screens open, under its own name, in the format its name says,
    // at the size its box has.
    void pictureFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        for (int d = 0; d <= 9; ++d)
            QTest::addRow("digit %d", d) << QString("imagens/%1c.gif").arg(d) << QSize(12, 17) << QByteArray("gif");
        QTest::newRow("table in play") << "imagens/bilhar_activo.jpg" << QSize(151, 215) << QByteArray("jpeg");
        QTest::newRow("table stopped") << "imagens/bilhar_inactivo.jpg" << QSize(151, 215) << QByteArray("jpeg");
        QTest::newRow("euro odd tick") << "imagens/euro1.bmp" << QSize(120, 140) << QByteArray("bmp");
        QTest::newRow("euro even tick") << "imagens/euro2.bmp" << QSize(120, 140) << QByteArray("bmp");
        for (int n = 1; n <= 30; ++n)
            QTest::addRow("ball %d", n) << QString("imagens/bolas/%1.png").arg(n) << QSize(563, 140) << QByteArray("png");
        QTest::newRow("default photo") << "jogadores/no_photo.jpg" << QSize(188, 196) << QByteArray("jpeg");
        QTest::newRow("default logo") << "imagens/logo.jpg" << QSize(170, 84) << QByteArray("jpeg");
    }
    void pictureFiles()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        const QString file = QDir(shipped.path()).filePath(path);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage img = reader.read();
        QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(img.size(), size);
        QCOMPARE(QImageReader::imageFormat(file), format);
        QVERIFY(assetFiles().contains(path));
    }

    void digitsAreRedOnWhiteAndDistinct()
    {
        QList<QImage> seen;
        for (int d = 0; d <= 9; ++d) {
            const QImage img(QDir(shipped.path()).filePath(QString("imagens/%1c.gif").arg(d)));
            QCOMPARE(QColor(img.pixel(0, 0)), QColor(Qt::white));
            bool red = false;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixel(x, y);
                    red |= c.red() > 180 && c.green() < 90 && c.blue() < 90;
                }
            QVERIFY2(red, qPrintable(QString::number(d)));
            // few colours: the GIF holds the drawing exactly
            QCOMPARE(img.convertToFormat(QImage::Format_RGB32),
                     drawPicture(QString("imagens/%1c.gif").arg(d)).convertToFormat(QImage::Format_RGB32));
            for (const QImage& other : seen) QVERIFY(other != img);
            seen << img;
        }
    }

    void soundFiles_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* s : {"sons/beep.wav", "sons/chamar_empregado.wav", "sons/responder_empregado.wav", "sons/euro.wav"})
            QTest::newRow(s) << QString(s);
    }
    void soundFiles()
    {
        QFETCH(QString, path);
        QVERIFY(assetFiles().contains(path));
        const QByteArray w = readAll(QDir(shipped.path()).filePath(path));
        QVERIFY(w.size() > 44);
        QCOMPARE(w.left(4), QByteArray("RIFF"));
        QCOMPARE(u32(w, 4), quint32(w.size() - 8));
        QCOMPARE(w.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32(w, 16), 16u);
        QCOMPARE(u16(w, 20), quint16(1));  // PCM
        QCOMPARE(u16(w, 22), quint16(1));  // mono
        QCOMPARE(u32(w, 24), 22050u);
        QCOMPARE(u32(w, 28), 44100u);
        QCOMPARE(u16(w, 32), quint16(2));
        QCOMPARE(u16(w, 34), quint16(16));
        QCOMPARE(w.mid(36, 4), QByteArray("data"));
        const quint32 bytes = u32(w, 40);
        QCOMPARE(bytes, quint32(w.size() - 44));
        // played to its end while the screen waits: keep it short
        QVERIFY(bytes / 2 < 22050 * 3 / 2);
        int peak = 0;
        for (quint32 i = 0; i < bytes; i += 2)
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(w.constData() + 44 + i))));
        QVERIFY(peak > 8000);
    }

    void existingFilesAreKept()
    {
        QTemporaryDir dir;
        const QString sound = dir.filePath("sons/beep.wav");
        const QString table = dir.filePath("imagens/bilhar_activo.jpg");
        writeAll(sound, "the owner's own alarm");
        writeAll(table, QByteArray());
        ensureAssets(dir.path());
        QCOMPARE(readAll(sound), QByteArray("the owner's own alarm"));
        QCOMPARE(QFileInfo(table).size(), 0);
        for (const QString& f : assetFiles()) QVERIFY2(QFileInfo::exists(dir.filePath(f)), qPrintable(f));
    }

    // picture() reads the current folder and draws the shipped picture when the file fails.
    void pictureFallsBack_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // "-" leaves no file
        QTest::addColumn<QSize>("size");
        QImage own(5, 5, QImage::Format_RGB32);
        own.fill(Qt::magenta);
        QByteArray ownPng;
        QBuffer buf(&ownPng);
        buf.open(QIODevice::WriteOnly);
        own.save(&buf, "PNG");
        QTest::newRow("missing") << "imagens/bilhar_inactivo.jpg" << "imagens/bilhar_inactivo.jpg"
                                 << QByteArray("-") << QSize(151, 215);
        QTest::newRow("corrupt") << "imagens/7c.gif" << "imagens/7c.gif" << QByteArray("GIF89a garbage")
                                 << QSize(12, 17);
        QTest::newRow("empty") << "imagens/euro2.bmp" << "imagens/euro2.bmp" << QByteArray() << QSize(120, 140);
        QTest::newRow("owner's picture, other format") << "imagens/euro1.bmp" << "imagens/euro1.bmp" << ownPng
                                                       << QSize(5, 5);
        QTest::newRow("old-style path") << ".\\imagens\\bolas\\3.png" << "imagens/bolas/3.png"
                                        << QByteArray("-") << QSize(563, 140);
        QTest::newRow("not a shipped picture") << "imagens/nothing.png" << "imagens/nothing.png"
                                               << QByteArray("-") << QSize();
    }
    void pictureFallsBack()
    {
        QFETCH(QString, asked);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        if (content != "-") writeAll(dir.filePath(file), content);
        QVERIFY(QDir::setCurrent(dir.path()));
        const QPixmap pix = picture(asked);
        QCOMPARE(pix.isNull(), !size.isValid());
        if (size.isValid()) QCOMPARE(pix.size(), size);
    }

    // The tiles ask at every tick: the file is read once, and again only after it changed.
    void pictureReadAgainOnlyWhenChanged()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString path = dir.filePath("imagens/logo.jpg");
        QVERIFY(QDir(dir.path()).mkpath("imagens"));
        auto write = [&](QColor c, QSize size) {
            QImage img(size, QImage::Format_RGB32);
            img.fill(c);
            QVERIFY(img.save(path, "PNG"));
        };
        write(Qt::red, QSize(7, 7));
        const QPixmap first = picture("imagens/logo.jpg");
        QCOMPARE(first.size(), QSize(7, 7));
        QCOMPARE(picture("imagens/logo.jpg").cacheKey(), first.cacheKey());

        write(Qt::blue, QSize(9, 9)); // another size: a change even within the file system's clock tick
        const QPixmap second = picture("imagens/logo.jpg");
        QCOMPARE(second.size(), QSize(9, 9));
        QCOMPARE(QColor(second.toImage().pixel(0, 0)), QColor(Qt::blue));
        QVERIFY(second.cacheKey() != first.cacheKey());

        QVERIFY(QFile::remove(path)); // gone: the shipped drawing
        QCOMPARE(picture("imagens/logo.jpg").size(), QSize(170, 84));
    }

    void soundPathNamesTheCurrentFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bare") << "beep";
        QTest::newRow("file") << "beep.wav";
        QTest::newRow("relative") << "sons/beep.wav";
        QTest::newRow("old style") << ".\\sons\\beep.wav";
    }
    void soundPathNamesTheCurrentFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(soundPath(name), QDir(QDir::currentPath()).filePath("sons/beep.wav"));
    }

    void builtins_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QSize>("size");
        QTest::newRow("waiter call") << int(Builtin::WaiterCall) << QSize(153, 213);
        QTest::newRow("machine cabinet") << int(Builtin::MachineCabinet) << QSize(128, 258);
        QTest::newRow("live backdrop") << int(Builtin::LiveBackground) << QSize(1280, 720);
        QTest::newRow("scoreboard") << int(Builtin::Scoreboard) << QSize(600, 450);
        QTest::newRow("tournament") << int(Builtin::Tournament) << QSize(300, 84);
        QTest::newRow("power") << int(Builtin::PowerIcon) << QSize(40, 40);
    }
    void builtins()
    {
        QFETCH(int, which);
        QFETCH(QSize, size);
        QCOMPARE(builtin(Builtin(which)).size(), size);
    }

    // A share that does not answer holds its reads for ever, more of them than the checks have
    // threads: a file on the local disk is still found, and a check that waits on the share
    // answers at its bound, with the share's file not found yet and the local one found.
    void aHungShareKeepsNoLocalFileFromBeingFound()
    {
        QTemporaryDir local;
        const QString here = local.filePath(QStringLiteral("a.png"));
        writeAll(here, "x");
        struct Share {
            QMutex m;
            QWaitCondition freed;
            bool answers = false;
            int hung = 0;
        };
        auto share = std::make_shared<Share>();
        zozi::setFileProbe([share](const QString& path) {
            if (!path.startsWith(QLatin1String("/partilha/"))) return QFileInfo(path).isFile();
            const QMutexLocker lock(&share->m);
            ++share->hung;
            while (!share->answers) share->freed.wait(&share->m);
            return false;
        });
        zozi::setFileCheckBound(8000);
        const auto hung = [share] {
            const QMutexLocker lock(&share->m);
            return share->hung;
        };
        QObject context;
        for (int i = 0; i < 6; ++i)
            zozi::checkFiles(&context, {QStringLiteral("/partilha/%1.png").arg(i)}, [](const QList<bool>&) {});
        QTRY_VERIFY(hung() >= 4);
        std::optional<QList<bool>> alone, mixed;
        zozi::checkFiles(&context, {QStringLiteral("/partilha/0.png"), here}, [&](const QList<bool>& p) { mixed = p; });
        zozi::checkFiles(&context, {here}, [&](const QList<bool>& p) { alone = p; });
        QTRY_VERIFY_WITH_TIMEOUT(alone.has_value(), 20000);
        QCOMPARE(*alone, QList<bool>{true});
        QTRY_VERIFY_WITH_TIMEOUT(mixed.has_value(), 20000);
        QCOMPARE(*mixed, (QList<bool>{false, true}));

        zozi::setFileProbe({});
        zozi::setFileCheckBound(zozi::kFileCheckMs);
        const QMutexLocker lock(&share->m);
        share->answers = true;
        share->freed.wakeAll();
    }

    // A file on a share that does not answer holds its first read for ever. Whatever asks for it
    // again meanwhile (the same choice, a preview, a photo at another size, a file check) hears
    // "not there" at once and takes no thread; the log says it once. Once the share has
    // answered, the file is read again.
    void aHungFileHoldsOneReadWhateverAsksForIt_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("again");
        QTest::newRow("a picture chosen twice") << "choice" << "choice";
        QTest::newRow("a picture chosen, then its preview") << "choice" << "preview";
        QTest::newRow("a picture chosen, then whether it is there") << "choice" << "there";
        QTest::newRow("a photo at two sizes") << "photo" << "photo large";
        QTest::newRow("a preview, then a photo") << "preview" << "photo";
    }
    void aHungFileHoldsOneReadWhateverAsksForIt()
    {
        QFETCH(QString, first);
        QFETCH(QString, again);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("partilha.png"));
        zozi::setFileCheckBound(300);
        const auto bound = qScopeGuard([] { zozi::setFileCheckBound(zozi::kFileCheckMs); });
        DeadFile share(path);
        QVERIFY(share.made());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("partilha\\.png")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("partilha\\.png")));
        QObject context;
        QTRY_COMPARE_WITH_TIMEOUT(zozi::readsRunning(), 0, 30000); // the reads of earlier tests are over
        const Answer held = std::make_shared<std::optional<bool>>();
        askFor(first, path, &context, held);
        QTRY_VERIFY_WITH_TIMEOUT(zozi::readHangs(path), 30000);
        QCOMPARE(zozi::readsRunning(), 1); // its read hangs on

        const Answer refused = std::make_shared<std::optional<bool>>();
        askFor(again, path, &context, refused);
        QTRY_VERIFY_WITH_TIMEOUT(refused->has_value(), 30000);
        QCOMPARE(**refused, false);
        QCOMPARE(zozi::readsRunning(), 1); // answered without a read of its own
        QVERIFY(!held->has_value());

        share.answer();
        QTRY_VERIFY_WITH_TIMEOUT(held->has_value(), 30000);
        QCOMPARE(**held, false); // the pipe gave nothing
        QTRY_COMPARE_WITH_TIMEOUT(zozi::readsRunning(), 0, 30000);
        QVERIFY(!zozi::readHangs(path));

        QVERIFY(QFile::remove(path));
        QVERIFY(writePicture(path));
        const Answer read = std::make_shared<std::optional<bool>>();
        askFor(again, path, &context, read);
        QTRY_VERIFY_WITH_TIMEOUT(read->has_value(), 30000);
        QCOMPARE(**read, true);
    }

    // A share that stops answering mid-file holds its read in the file's read(). Qt's decoders
    // share one lock while they tell a file's format: a read held there would hold every other
    // picture of the program, the counter's screen among them. Another picture still decodes
    // meanwhile, on any thread.
    void aHungFileHoldsNoOtherDecode_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a picture chosen") << "choice";
        QTest::newRow("a preview") << "preview";
        QTest::newRow("a photo") << "photo";
    }
    void aHungFileHoldsNoOtherDecode()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("local.png"));
        QVERIFY(writePicture(local));
        const QString path = dir.filePath(QStringLiteral("partilha.png"));
        zozi::setFileCheckBound(300);
        const auto bound = qScopeGuard([] { zozi::setFileCheckBound(zozi::kFileCheckMs); });
        QTRY_COMPARE_WITH_TIMEOUT(zozi::readsRunning(), 0, 30000); // the reads of earlier tests are over
        StalledFile share(path);
        QVERIFY(share.made());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("partilha\\.png")));
        QObject context;
        const Answer held = std::make_shared<std::optional<bool>>();
        askFor(how, path, &context, held);
        QTRY_VERIFY_WITH_TIMEOUT(zozi::readHangs(path), 30000);
        // Asked again, it is refused at once, and the log has said that it hangs.
        const Answer refused = std::make_shared<std::optional<bool>>();
        askFor(QStringLiteral("choice"), path, &context, refused);
        QTRY_VERIFY_WITH_TIMEOUT(refused->has_value(), 30000);

        std::atomic<int> decoded{-1};
        std::unique_ptr<QThread> other(QThread::create([local, &decoded] { decoded = QImageReader(local).read().isNull() ? 0 : 1; }));
        // Whatever the outcome, the pipe lets its read go and nothing is left blocked.
        const auto release = qScopeGuard([&] {
            share.letGo();
            other->wait();
        });
        other->start();
        QTRY_VERIFY_WITH_TIMEOUT(decoded.load() >= 0, 15000);
        QCOMPARE(decoded.load(), 1);

        share.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(held->has_value(), 30000);
        QCOMPARE(**held, false); // the pipe gave nothing
        QTRY_COMPARE_WITH_TIMEOUT(zozi::readsRunning(), 0, 30000);
    }

    // A picture file beyond the bound is refused before it is read, whatever it holds.
    void aPictureFileBeyondTheBoundIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.png"));
        QVERIFY(writePicture(path));
        QVERIFY(!zozi::decodePicture(path, QSize(8, 8), zozi::Fit::Keep).isNull());
        QFile file(path);
        // Past the picture's end, a hole: no disk is used for it.
        QVERIFY(file.resize(qint64(zozi::kLargestPictureFileMb) * 1024 * 1024 + 1));
        QVERIFY(zozi::decodePicture(path, QSize(8, 8), zozi::Fit::Keep).isNull());
    }

    // A picture beyond the side limit is refused from its header: the rest of the file, on a
    // share that stopped answering after the header, is never waited for.
    void aPictureTooLargeIsRefusedFromItsHeader_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("lastOfHeader"); // the header ends with the segment that begins so
        QTest::newRow("PNG") << QByteArray("PNG") << QByteArray("IDAT");
        QTest::newRow("JPEG") << QByteArray("JPEG") << QByteArray("\xff\xda");
    }
    void aPictureTooLargeIsRefusedFromItsHeader()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, lastOfHeader);
        QImage wide(zozi::kLargestPictureSide + 1, 2, QImage::Format_Grayscale8);
        wide.fill(90);
        QByteArray whole;
        QBuffer out(&whole);
        QVERIFY(out.open(QIODevice::WriteOnly) && wide.save(&out, format.constData()));
        const qsizetype last = whole.indexOf(lastOfHeader);
        QVERIFY(last > 0);
        // A PNG chunk is its length, then its name; a JPEG segment its marker, then its length.
        const QByteArray header = format == "PNG" ? whole.left(last + 4)
                                                  : whole.left(last + 2 + qFromBigEndian<quint16>(whole.constData() + last + 2));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("partilha.") + QString::fromLatin1(format).toLower());
        QTRY_COMPARE_WITH_TIMEOUT(zozi::readsRunning(), 0, 30000); // the reads of earlier tests are over
        StalledFile share(path);
        QVERIFY(share.made());
        QVERIFY(share.give(header));
        QObject context;
        const Answer refused = std::make_shared<std::optional<bool>>();
        askFor(QStringLiteral("choice"), path, &context, refused);
        QTRY_VERIFY_WITH_TIMEOUT(refused->has_value(), 15000);
        QCOMPARE(**refused, false);
        QTRY_COMPARE_WITH_TIMEOUT(zozi::readsRunning(), 0, 15000);
    }
};

QTEST_MAIN(TestMedia)
#include "test_media.moc"
