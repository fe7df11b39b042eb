// corvane: the windowed ground station.
#include "shell/ui/ShellUi.h"

int main(int argc, char** argv) { return corvane::RunShell(argc, argv); }
