/*
 * Lays out a menu of seven buttons, six of which ask the context's screen service for another
 * screen by name, while the last closes the menu; nothing is stored here.
 */
#include "form_menu_tv.h"

#include "common/vbcolor.h"
#include "app/context.h"
#include "app/services.h"

#include <QPushButton>

namespace zozi::livetv {

// Makes the buttons without captions, since load() sets those in the current language.
Form_menu_tv::Form_menu_tv(MainContext& ctx, QWidget* parent) : MenuFrameScreen(ctx, kName, parent)
{
    Command_imagens = button("Command_imagens", QRect(104, 208, 233, 57), kBgrLightBlue);
    Command_videos = button("Command_videos", QRect(384, 208, 233, 57), kBgrLightBlue);
    Command_tv = button("Command_tv", QRect(664, 208, 233, 57), kBgrLightBlue);
    Command_torneio = button("Command_torneio", QRect(104, 320, 233, 57), kBgrLightBlue);
    Command_patrocinadores = button("Command_patrocinadores", QRect(384, 320, 233, 57), kBgrLightBlue);
    Command_mensagens = button("Command_mensagens", QRect(104, 432, 513, 57), kBgrLightBlue);
    Command_voltar = button("Command_voltar", QRect(688, 336, 185, 132), kBgrLightGreen);
    // The string must match the name its screen is known by, as kName in Form_menu_pub does; a
    // misspelt one still compiles.
    connect(Command_imagens, &QPushButton::clicked, this, [this] { open("Form_menu_img"); });
    connect(Command_videos, &QPushButton::clicked, this, [this] { open("Form_menu_videos"); });
    connect(Command_tv, &QPushButton::clicked, this, [this] { open("Form_menu_onlinetv"); });
    connect(Command_torneio, &QPushButton::clicked, this, [this] { open("Form_menu_torneio"); });
    connect(Command_patrocinadores, &QPushButton::clicked, this, [this] { open("Form_menu_pub"); });
    connect(Command_mensagens, &QPushButton::clicked, this, [this] { open("Form_menu_msg"); });
    // Connected straight to close(), because this menu has nothing to save or pass on when it
    // goes.
    connect(Command_voltar, &QPushButton::clicked, this, &QWidget::close);
}

// Reads the language each time it runs, so a changed language shows at the next load.
void Form_menu_tv::load()
{
    const int i = idioma();
    Command_imagens->setText(tr4({"Imagens", "Images", "Imágenes", "Images"}, i));
    Command_videos->setText(tr4({"Videos", "Videos", "Videos", "Vidéos"}, i));
    Command_tv->setText(QStringLiteral("TV"));
    Command_torneio->setText(tr4({"Torneio", "Tournament", "Torneo", "Tournoi"}, i));
    Command_patrocinadores->setText(tr4({"Patrocinadores", "Sponsors", "Patrocinadores", "Sponsors"}, i));
    Command_mensagens->setText(tr4({"Mensagens", "Messages", "Mensajes", "Messages"}, i));
    Command_voltar->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
}

// Without a screen service in the context a click does nothing. fromLatin1() suits the plain ASCII
// names passed in above.
void Form_menu_tv::open(const char* name)
{
    // An open screen only comes to the front; the menu stays open beneath it.
    if (ctx_.screens) ctx_.screens->show(QString::fromLatin1(name));
}

} // namespace zozi::livetv
