#include "language.h"

namespace zozi {

int idiomaFromCode(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("PT")) return 0;
    if (c == QLatin1String("EN")) return 1;
    if (c == QLatin1String("ES")) return 2;
    if (c == QLatin1String("FR")) return 3;
    return -1;
}

QString codeFromIdioma(int idioma)
{
    static const char* codes[] = {"PT", "EN", "ES", "FR"};
    return QString::fromLatin1(codes[(idioma >= 0 && idioma < 4) ? idioma : 0]);
}

} // namespace zozi
