// The password of a new configuration, shared by the program and the installer: the
// environment variable KESBO_DEFAULT_PASSWORD when it is set, else the build setting of the
// same name (shipped as "TOPSAIL").
#pragma once
#include <string>

std::string DefaultPassword();
