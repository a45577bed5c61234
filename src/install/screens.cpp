/*
 * Registers the three configuration screens by name, each with a function that makes it.
 */
#include "screens.h"

#include "form_comunicacao.h"
#include "form_maquina.h"
#include "app/services.h"

namespace zozi {

void registerInstallScreensWith(MainContext& ctx, Screens& screens, TablePreviewFactory makePreview)
{
    // The makers hold ctx by reference, so it must outlive them; makePreview is copied into its
    // maker.
    screens.add(QString::fromLatin1(Form_comunicacao::kName), [&ctx] { return new Form_comunicacao(ctx); });
    screens.add(QString::fromLatin1(Form_contador::kName),
                [&ctx, makePreview] { return new Form_contador(ctx, makePreview); });
    screens.add(QString::fromLatin1(Form_maquina::kName), [&ctx] { return new Form_maquina(ctx); });
}

} // namespace zozi
