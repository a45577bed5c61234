#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zozi {

QLocale localeOfIdioma(int idioma)
{
    static const char* names[] = {"pt_PT", "en_GB", "es_ES", "fr_FR"};
    return QLocale(QLatin1String(names[(idioma >= 0 && idioma < 4) ? idioma : 0]));
}

namespace {
int g_idioma = 0;
}

int programIdioma() { return g_idioma; }

void followIdioma(int idioma)
{
    g_idioma = (idioma >= 0 && idioma < 4) ? idioma : 0;
    // One translator, replaced on a second call (the tests start one program after another).
    static QTranslator* qtTexts = nullptr;
    if (qtTexts) {
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
        qtTexts = nullptr;
    }
    const QLocale language = localeOfIdioma(idioma);
    auto* t = new QTranslator;
    // "qt_pt_PT" where Debian ships it whole, else the "qt_xx" catalogue that pulls in qtbase_xx.
    if (t->load(language, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(t))
        qtTexts = t;
    else
        delete t;
    const QLocale system = QLocale::system();
    QLocale::setDefault(system.language() == QLocale::C ? language : system);
}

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
