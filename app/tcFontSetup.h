#pragma once

// Registers the fonts shipped beside the program and maps the display font's name onto an
// installed monospaced family when its files are not there.
namespace tcFontSetup {
void registerBundledFonts();
}
