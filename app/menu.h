// The main menu, the nine module screens and the six text pages.
//
// Every screen: black palette, its picture drawn into Scr, colour 0 raised to the picture's
// level and then the whole palette written, its zones set, the cursor shown, and a polling
// loop until its back (or exit) zone is clicked. Screens nest as calls: menu -> module ->
// text page, each showing its caller's picture again on the way out. What each screen shows and
// where its zones lead is the table app::kScreens (app/screens.h).
#pragma once

namespace app {

void Menu();
// Shows the menu picture again (the cursor image is not captured again).
void cargamenu();

void Modulo_6152();
void Modulo_6153();
void Modulo_6154();
void Modulo_6155();
void Modulo_6156();
void Modulo_6157();
void Modulo_6158();
void Modulo_6159();
void Modulo_QZV();

void Modulo_t3();
void Modulo_t4();
void Modulo_t5();
void Modulo_t6();
void Modulo_t8();
void Modulo_t9();

}  // namespace app
