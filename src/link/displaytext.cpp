#include "displaytext.h"

#include "messageblock.h"

namespace zozi {

bool displayCanShow(QChar c)
{
    if (c.isSurrogate()) return false;
    const std::string b = msgblock::toDisplayBytes(QString(c).toStdString());
    return b.size() == 1 && (b[0] != '?' || c == QLatin1Char('?'));
}

QString fitDisplayText(const QString& typed)
{
    // One byte a code point, so a character outside the basic plane is one '?' and not two.
    std::string bytes = msgblock::toDisplayBytes(typed.toStdString());
    if (bytes.size() > std::size_t(kDisplayTextMax)) bytes.resize(std::size_t(kDisplayTextMax));
    return QString::fromStdString(msgblock::fromCp1252(bytes));
}

QByteArray displayBytes(const QString& text)
{
    return QByteArray::fromStdString(msgblock::toDisplayBytes(text.toStdString()));
}

} // namespace zozi
