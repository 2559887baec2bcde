#include "shell/nvx_application.h"

int main(int argc, char **argv) { return run(argc, argv); }
