// Not built yet: its helper replaces this file.
#include "shell/rally_app.h"

void TRallyApp::ShowAbout() {}
void TRallyApp::DosShell() {}
void TRallyApp::ChangeColours() {}
