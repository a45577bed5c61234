/*
 * Ties the name of each live-TV menu screen to a function that creates it, so screens are asked
 * for by name and this code builds none itself. The lambdas hold ctx by reference, so it has to
 * outlive the registry's use of them.
 */
#include "form_menu_lista.h"
#include "form_menu_msg.h"
#include "form_menu_onlinetv.h"
#include "form_menu_pub.h"
#include "form_menu_tv.h"
#include "app/context.h"
#include "app/services.h"

namespace zozi {

// The live-TV menu and the screens that edit the live screen's lists, in place of the menu's
// stand-in.
void registerLivetvScreens(MainContext& ctx, Screens& screens)
{
    using namespace livetv;
    screens.add(QString::fromLatin1(Form_menu_tv::kName), [&ctx]() -> QWidget* { return new Form_menu_tv(ctx); });
    screens.add(QString::fromLatin1(Form_menu_msg::kName), [&ctx]() -> QWidget* { return new Form_menu_msg(ctx); });
    // One class serves both list screens; the Kind passed here, matched to the name, tells them
    // apart.
    screens.add(QString::fromLatin1(Form_menu_lista::kNameImagens),
                [&ctx]() -> QWidget* { return new Form_menu_lista(ctx, Form_menu_lista::Kind::Imagens); });
    screens.add(QString::fromLatin1(Form_menu_lista::kNameVideos),
                [&ctx]() -> QWidget* { return new Form_menu_lista(ctx, Form_menu_lista::Kind::Videos); });
    screens.add(QString::fromLatin1(Form_menu_pub::kName), [&ctx]() -> QWidget* { return new Form_menu_pub(ctx); });
    screens.add(QString::fromLatin1(Form_menu_onlinetv::kName), [&ctx]() -> QWidget* { return new Form_menu_onlinetv(ctx); });
}

} // namespace zozi
