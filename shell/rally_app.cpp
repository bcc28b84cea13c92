// Written by the shell helper.
#include "shell/rally_app.h"
