/*
 * Flips the lighting switch and repaints its mirrors. The toggle takes the opposite of the value
 * in the context, writes it to the database, passes it to the main screen, then puts the captions
 * and colours from lightingLook on the second menu and on the main window's button. The caller's
 * origin decides the wording, and either target is skipped when it does not exist.
 */
#include "lighting.h"

#include "common/language.h"
#include "common/vbcolor.h"
#include "form_menu.h"
#include "app/context.h"
#include "app/services.h"
#include "message.h"
#include "settings.h"

#include <QPushButton>

namespace zozi {

// Works from its arguments alone. For SecondMenu the language is ignored: with on true and idioma
// 1 (English) the caption is still "Luzes Activadas", while ConfigMenu gives "Lightning Enabled".
// Only the on state has different colours for menu and main screen.
LightingLook lightingLook(LightingFrom from, bool on, int idioma)
{
    if (from == LightingFrom::SecondMenu) {
        // The second menu speaks Portuguese only, also on the main screen's button.
        const QString text = on ? QStringLiteral("Luzes Activadas") : QStringLiteral("Luzes");
        return {text, text, on ? kBgrLightGreen : kBgrRed, on ? kBgrLightYellow : kBgrRed};
    }
    const QString text = on ? tr4({"Iluminação Activada", "Lightning Enabled", "Iluminación Habilitada", "Eclairage Activé"},
                                  idioma)
                            : tr4({"Iluminação Desactivada", "Lightning Disabled", "Iluminación Deshabilitada",
                                   "Eclairage Inactif"},
                                  idioma);
    return {text, text, on ? kBgrLightGreen : kBgrRed, on ? kBgrLightYellow : kBgrRed};
}

bool toggleLighting(MainContext& ctx, LightingFrom from)
{
    // ctx.luzes keeps the old value until the write has returned, so the error path has nothing to
    // roll back.
    const bool on = !ctx.luzes;
    try {
        writeLuzes(on);
    } catch (const db::DbError& e) {
        tellOperator(ctx.main ? ctx.main->mainWindow() : nullptr,
                     tr4({"Erro", "Error", "Error", "D'erreur"}, ctx.idioma),
                     tr4({"A iluminação não foi alterada.", "The lighting was not changed.", "La iluminación no se cambió.",
                          "L'éclairage n'a pas été modifié."},
                         ctx.idioma)
                         + QLatin1Char('\n') + e.message());
        return false;
    }
    // The main screen sets the mark and the per-table light buttons.
    if (ctx.main) ctx.main->applyLighting(on);
    else ctx.luzes = on;

    const LightingLook look = lightingLook(from, on, ctx.idioma);
    if (ctx.screens)
        if (auto* menu = qobject_cast<Form_menu*>(ctx.screens->get(QStringLiteral("Form_menu"))))
            menu->showLighting(look.menuCaption, look.menuColour);
    // Direct children only, so a button of the same name nested deeper is not repainted by
    // mistake.
    if (QWidget* main = ctx.main ? ctx.main->mainWindow() : nullptr)
        if (auto* b = main->findChild<QPushButton*>(QStringLiteral("Command2"), Qt::FindDirectChildrenOnly)) {
            b->setText(look.mainCaption);
            setBackground(b, look.mainColour);
        }
    return true;
}

} // namespace zozi
