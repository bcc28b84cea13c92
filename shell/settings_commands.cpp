// Not built yet: its helper replaces this file.
#include "shell/rally_app.h"

void TRallyApp::Configure() {}
void TRallyApp::PrinterSetup() {}
void TRallyApp::PrintQuestionnaire() {}
