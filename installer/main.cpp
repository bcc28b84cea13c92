// kesbo-install (INSTALL.EXE on the distribution disk): copies KESBO from the disk in drive A
// or B to the hard disk and writes a first configuration. It reads no command line.
#include "installer/install_steps.h"

int main() { return installer::RunInstaller(installer::SystemConsole()); }
