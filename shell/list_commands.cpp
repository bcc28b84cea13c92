// Not built yet: its helper replaces this file.
#include "shell/rally_app.h"

void TRallyApp::OpenItemListWindow() {}
void TRallyApp::ShowAccounts() {}
void TRallyApp::ResetAccounts() {}
