/*
 * Builds the splash window and reads the language and the second-monitor choice from the first row
 * of user1. Form_Load must run before idioma() and monitor2() are asked, since until then they
 * give 0 and false. start() then arms a single-shot timer whose timeout goes out as the signal
 * Timer1_Timer; what follows the splash is left to whoever is connected to it.
 */
#include "form_inicio.h"

#include "common/db.h"
#include "common/language.h"

#include <QVBoxLayout>

namespace zozi {

Form_inicio::Form_inicio(QWidget* parent) : QWidget(parent, Qt::SplashScreen)
{
    setObjectName(QStringLiteral("Form_inicio"));
    setWindowTitle(QStringLiteral(" Quorvila Zozi"));
    setStyleSheet(QStringLiteral("background:#0b3d2e; color:#f5f5f5;"));
    resize(420, 220);
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Quorvila Zozi"), this);
    QFont f = title->font();
    f.setPointSize(26);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    Label_loading = new QLabel(QStringLiteral("A carregar..."), this);
    Label_loading->setObjectName(QStringLiteral("Label_loading"));
    Label_loading->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QStringLiteral("v.6.0"), this);
    version->setObjectName(QStringLiteral("Label3"));
    version->setAlignment(Qt::AlignRight);
    root->addWidget(title);
    root->addWidget(Label_loading);
    root->addWidget(version);
    Timer1.setSingleShot(true);
    // Timer1_Timer is a signal, so the timeout is passed on and nothing is handled here.
    connect(&Timer1, &QTimer::timeout, this, &Form_inicio::Timer1_Timer);
}

QString Form_inicio::Form_Load()
{
    try {
        db::Db d(QString::fromLatin1(db::kConfig));
        QSqlQuery q = d.exec(QStringLiteral("SELECT idioma, monitor2 FROM user1 ORDER BY id LIMIT 1"));
        // With no row the defaults stay, and the text uses programIdioma() because this window has
        // no language of its own yet.
        if (!q.next()) return tr4({"config.db: a tabela user1 não tem linhas", "config.db: table user1 has no row",
                                           "config.db: la tabla user1 no tiene filas", "config.db : la table user1 n'a pas de ligne"},
                                          programIdioma());
        // Exact codes only: anything else keeps Portuguese.
        static const char* codes[] = {"PT", "EN", "ES", "FR"};
        static const char* loading[] = {"A carregar...", "Loading...", "Leyendo...", "En chargement..."};
        const QString code = q.value(0).toString();
        for (int i = 0; i < 4; ++i)
            if (code == QLatin1String(codes[i])) {
                // One index serves both tables and the language number: "ES" gives 2 and
                // "Leyendo...", while "es" matches nothing and leaves 0.
                idioma_ = i;
                Label_loading->setText(QString::fromUtf8(loading[i]));
            }
        monitor2_ = db::yes(q.value(1));
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

void Form_inicio::start(int ms) { Timer1.start(ms); }

} // namespace zozi
