#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <vector>

namespace zozi {

QLocale localeOfIdioma(int idioma)
{
    static const char* names[] = {"pt_PT", "en_GB", "es_ES", "fr_FR"};
    return QLocale(QLatin1String(names[(idioma >= 0 && idioma < 4) ? idioma : 0]));
}

namespace {
int g_idioma = 0;
}

QLocale machineLocale()
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? localeOfIdioma(0) : system;
}

int programIdioma() { return g_idioma; }

void followIdioma(int idioma)
{
    g_idioma = (idioma >= 0 && idioma < 4) ? idioma : 0;
    // Replaced on a second call (the tests start one program after another).
    static std::vector<QTranslator*> qtTexts;
    for (QTranslator* t : qtTexts) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    qtTexts.clear();
    const QLocale language = localeOfIdioma(idioma);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto install = [&](auto&& load) {
        auto* t = new QTranslator;
        if (load(*t) && QCoreApplication::installTranslator(t))
            qtTexts.push_back(t);
        else
            delete t;
    };
    // Debian has no qtbase_pt_PT: the Brazilian one underneath gives the buttons and dialogs of
    // today's Qt; the older European catalogue, installed after it, is searched first.
    if (idioma == 0)
        install([&](QTranslator& t) { return t.load(QStringLiteral("qtbase_pt_BR"), folder); });
    // The "qt_xx" catalogue, which pulls in qtbase_xx and the other modules where they exist.
    install([&](QTranslator& t) { return t.load(language, QStringLiteral("qt"), QStringLiteral("_"), folder); });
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
