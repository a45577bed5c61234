#include "picturecache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zozi {

namespace {

std::atomic<int> screenDecodes{0};

// Marks an entry asked while an earlier read of its file hangs: missing for now, read again
// at the next ask once the file has answered.
const QLatin1String kNotNow("?");

// A picture tells its size in its first bytes: they are read first, and looked at as they come.
constexpr qint64 kPictureHeadBytes = 64 * 1024;
// The most one read of a picture file asks for.
constexpr qint64 kPictureReadBytes = 1024 * 1024;

// What the header in bytes tells of the picture's size; invalid when it does not tell it.
QSize toldSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

bool beyondSideLimit(QSize size) { return size.width() > kLargestPictureSide || size.height() > kLargestPictureSide; }

// The bytes of the picture file at path, read here and not by a decoder: Qt's decoders share a
// lock of the whole process while they tell a file's format, and a read held there by a share
// that does not answer would hold every picture of the program, the screen's own among them.
// Empty when the file cannot be read, is larger than kLargestPictureFileMb, or tells in its
// header a size beyond kLargestPictureSide (the rest is then never read). Each read takes
// what the file gives at once (QFile would wait to fill its whole request), so a header
// handed out by a share that then stops answering is seen.
QByteArray pictureBytes(const QString& path)
{
    constexpr qint64 largest = qint64(kLargestPictureFileMb) * 1024 * 1024;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > largest) return {};
    QByteArray bytes;
    bool sizeTold = false;
    // To its end, however it grows meanwhile, and no further than the bound.
    for (;;) {
        const qint64 at = bytes.size();
        if (at > largest) return {};
        const qint64 ask = at < kPictureHeadBytes ? kPictureHeadBytes - at : kPictureReadBytes;
        bytes.resize(at + std::min(ask, largest + 1 - at));
        const ssize_t got = ::read(fd, bytes.data() + at, size_t(bytes.size() - at));
        if (got < 0 && errno != EINTR) return {};
        bytes.truncate(at + std::max<qint64>(got, 0));
        if (got == 0) return bytes;
        if (got > 0 && !sizeTold && at < kPictureHeadBytes) {
            const QSize size = toldSize(bytes);
            if (beyondSideLimit(size)) return {};
            sizeTold = size.isValid();
        }
    }
}

QString stampOf(const QString& path)
{
    if (path.isEmpty() || !fileIsThere(path)) return QStringLiteral("-");
    const QFileInfo f(path);
    return QString::number(f.size()) + QLatin1Char('@') + QString::number(f.lastModified().toMSecsSinceEpoch());
}

} // namespace

QImage decodePicture(const QString& path, QSize box, Fit fit)
{
    countDecode();
    QBuffer buffer;
    buffer.setData(pictureBytes(path));
    buffer.open(QIODevice::ReadOnly);
    // Told by its content alone, as a file named for another format is.
    QImageReader reader(&buffer);
    // Keep the whole decode of a format that cannot scale within bounds (a paletted PNG is one).
    reader.setAllocationLimit(kWholeDecodeMb);
    reader.setAutoTransform(fit == Fit::Keep);
    const QSize full = reader.size();
    // A size that cannot be told cannot be checked: not decoded.
    if (!full.isValid() || full.width() > kLargestPictureSide || full.height() > kLargestPictureSide) return {};
    const bool boxed = box.isValid() && !box.isEmpty();
    if (!boxed && fit != Fit::Keep) return {};
    const QSize fitted = boxed ? full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)) : full;
    const bool fitsWhole = qint64(full.width()) * full.height() * 4 <= qint64(kWholeDecodeMb) * 1024 * 1024;
    bool cut = false;
    switch (fit) {
    case Fit::Stretch:
        reader.setScaledSize(box);
        break;
    case Fit::Keep:
        if (fitted != full) reader.setScaledSize(fitted);
        break;
    case Fit::Corner:
        if (full.width() <= box.width() && full.height() <= box.height()) break;
        if (reader.supportsOption(QImageIOHandler::ClipRect) || fitsWhole) {
            reader.setClipRect(QRect(QPoint(0, 0), box).intersected(QRect(QPoint(0, 0), full)));
            cut = true;
        } else {
            // Its corner would need the whole picture in memory: it is shown whole, within the box.
            reader.setScaledSize(fitted);
        }
        break;
    }
    QImage img = reader.read();
    if (img.isNull()) return img;
    // Formats that decode whole leave the rest to do here.
    if (fit == Fit::Stretch && img.size() != box) img = img.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (fit != Fit::Stretch && boxed && (img.width() > box.width() || img.height() > box.height()))
        img = cut ? img.copy(QRect(QPoint(0, 0), box)) : img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

int screenThreadDecodes() { return screenDecodes.load(); }

void countDecode()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) ++screenDecodes;
}

namespace {

// Reads that only check a chosen file, and the pictures of list screens: a few at once.
ReadPool& askPool()
{
    static ReadPool* pool = new ReadPool(2);
    return *pool;
}

} // namespace

void checkPicture(QObject* context, const QString& path, std::function<void(bool)> answer)
{
    QPointer<QObject> guard(context);
    const auto tell = [guard, answer = std::move(answer)](bool ok) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, ok, answer] {
                if (guard) answer(ok);
            },
            Qt::QueuedConnection);
    };
    askPool().start(
        path,
        [path, tell] {
            // Decoded small: enough to know the whole file reads as a picture that can be shown.
            tell(!decodePicture(path, QSize(64, 64), Fit::Keep).isNull());
        },
        [tell] { tell(false); });
}

void startPictureRead(const QString& path, std::function<void()> read, std::function<void()> notNow)
{
    askPool().start(path, std::move(read), notNow ? std::move(notNow) : [] {});
}

PictureCache& PictureCache::instance()
{
    static QPointer<PictureCache> cache;
    if (!cache) cache = new PictureCache(QCoreApplication::instance());
    return *cache;
}

PictureCache::PictureCache(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("pictureCache"));
}

// Never waits for a read: one left on a share that does not answer reports to nobody.
PictureCache::~PictureCache() = default;

QString PictureCache::key(const QString& path, QSize box, Fit fit)
{
    return path + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height()) +
           QLatin1Char('|') + QString::number(int(fit));
}

QImage PictureCache::get(const QString& path, QSize box, Fit fit)
{
    check(path, box, fit);
    return entries_.value(key(path, box, fit)).image;
}

qint64 PictureCache::keptBytes() const
{
    qint64 n = 0;
    for (const Entry& e : entries_) n += e.image.sizeInBytes();
    return n;
}

bool PictureCache::known(const QString& path, QSize box, Fit fit) const { return entries_.value(key(path, box, fit)).known; }

void PictureCache::check(const QString& path, QSize box, Fit fit)
{
    const QString k = key(path, box, fit);
    if (checking_.contains(k)) return;
    checking_.insert(k);
    const QString known = entries_.value(k).stamp;
    QPointer<PictureCache> self(this);
    const auto notNow = [self, k, path] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, k, path] {
                if (!self) return;
                self->checking_.remove(k);
                // The last picture stays; one not known yet is missing for now, and those who
                // wait for it hear so.
                Entry& e = self->entries_[k];
                if (e.known) return;
                e.stamp = kNotNow;
                e.known = true;
                emit self->ready(path);
            },
            Qt::QueuedConnection);
    };
    pool_.start(path, [self, k, path, box, fit, known] {
        const QString stamp = stampOf(path);
        const bool changed = stamp != known;
        QImage img;
        if (changed && stamp != QLatin1String("-")) img = decodePicture(path, box, fit);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, k, path, stamp, changed, img = std::move(img)] {
                if (!self) return;
                self->checking_.remove(k);
                if (!changed) return;
                Entry& e = self->entries_[k];
                e.image = img;
                e.stamp = stamp;
                e.known = true;
                if (stamp != QLatin1String("-")) ++self->decodes_;
                emit self->ready(path);
            },
            Qt::QueuedConnection);
    }, notNow);
}

} // namespace zozi
