// The operator's screens by name, and the least stand-ins of the screens they open until
// those screens' own registrations replace them.
#include "form_aguarde.h"
#include "form_login.h"
#include "form_menu.h"
#include "form_menu1.h"
#include "app/context.h"
#include "app/services.h"
#include "form_palavra_passe.h"
#include "standin.h"

namespace zozi {

void registerOperatorScreens(MainContext& ctx, Screens& screens)
{
    screens.add(QStringLiteral("form_login"), [&ctx] { return new form_login(ctx); });
    screens.add(QStringLiteral("Form_Aguarde"), [&ctx] { return new Form_Aguarde(ctx); });
    screens.add(QStringLiteral("Form_menu"), [&ctx] { return new Form_menu(ctx); });
    screens.add(QStringLiteral("Form_menu1"), [&ctx] { return new Form_menu1(ctx); });
    screens.add(QString::fromLatin1(Form_palavra_passe::kName), [&ctx] { return new Form_palavra_passe(ctx); });

    auto standIn = [&screens](const char* name, const char* title, std::function<void()> onVoltar) {
        const QString n = QLatin1String(name);
        if (screens.has(n)) return;
        // The name, title and callback are captured by value because standIn's own variables are
        // gone when the factory runs.
        screens.add(n, [&screens, n, t = QString::fromUtf8(title), onVoltar] {
            return makeStandIn(screens, n, t, onVoltar);
        });
    };
    auto headerOn = [&ctx] {
        if (ctx.main) ctx.main->setHeaderButtonsEnabled(true);
    };
    // An empty callback means there is nothing to restore in the main screen or the context.
    standIn("Form_consultas", "Consultas", {});
    standIn("Form_prog_maquinas", "Programação de Máquinas", [&ctx, headerOn] {
        headerOn();
        ctx.destino_prog_maquinas = false;
    });
    standIn("Form_menu_tv", "Configurar TV", {});
    standIn("Form_mensagens", "Mensagens", {});
    // This callback also shows the main window again, before its header buttons are enabled.
    standIn("Form_maquinas", "Máquinas", [&ctx, headerOn] {
        if (ctx.main) ctx.main->mainWindow()->show();
        headerOn();
    });
}

} // namespace zozi
