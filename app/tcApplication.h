#pragma once

// Program entry: log sink, application object, splash screen, main window, event loop.
int q9Main(int argc, char **argv);
