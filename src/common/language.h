#pragma once
// Captions come in four fixed sets chosen by idioma: 0 Portuguese, 1 English, 2 Spanish, 3 French.
#include <QLocale>
#include <QString>
#include <array>

namespace zozi {

using Captions = std::array<const char*, 4>;

inline QString tr4(const Captions& c, int idioma)
{
    return QString::fromUtf8(c[std::size_t((idioma >= 0 && idioma < 4) ? idioma : 0)]);
}

// The locale that stands for each language where the system has none: pt_PT, en_GB, es_ES, fr_FR.
QLocale localeOfIdioma(int idioma);

// Qt's own texts (message-box buttons, the file, print and preview dialogs) in the language,
// from Qt's installed translations; and, where the system's locale is C or POSIX, dates and
// numbers in that language's form. Otherwise the system's form stays. Call again to change.
void followIdioma(int idioma);

// The form of the dates the program stores as text (the cash-up stamps): one for the machine,
// whatever the program's language. The system's; on a C or POSIX system, Portuguese.
QLocale machineLocale();

// The language followIdioma was last given (0 before): for the words of the lower layers, such
// as the database's messages, which know no screen.
int programIdioma();

// "PT", "EN", "ES", "FR" -> 0..3; -1 for anything else.
int idiomaFromCode(const QString& code);
QString codeFromIdioma(int idioma);

} // namespace zozi
