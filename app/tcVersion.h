#pragma once

// The program's own version, shown on the splash screen and in the version dialog.
#define Q9_VERSION_MAJOR 1
#define Q9_VERSION_MINOR 1
#define Q9_VERSION_PATCH 0
