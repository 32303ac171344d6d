// The skin compiler's core files are free of project libraries, so the test support builds them in and
// every test can make the small skins it needs from source text.
#include "tools/skin-compiler/name_check.cpp"
#include "tools/skin-compiler/picture_checks.cpp"
#include "tools/skin-compiler/picture_size.cpp"
#include "tools/skin-compiler/skin_dump.cpp"
#include "tools/skin-compiler/skin_package.cpp"
#include "tools/skin-compiler/skin_source.cpp"
#include "tools/skin-compiler/skin_writer.cpp"
#include "tools/skin-compiler/zip_writer.cpp"
