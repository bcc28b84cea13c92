// Not built yet: its helper replaces this file.
#include "shell/rally_app.h"

void TRallyApp::NewItem() {}
void TRallyApp::PrintItemTicket(std::string_view) {}
void TRallyApp::SellItem() {}
void TRallyApp::ReclaimItem() {}
