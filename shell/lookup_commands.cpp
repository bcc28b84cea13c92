// Not built yet: its helper replaces this file.
#include "shell/rally_app.h"

void TRallyApp::EditOrCheckItem() {}
void TRallyApp::ShowSale(std::string_view) {}
void TRallyApp::ChangePassword() {}
