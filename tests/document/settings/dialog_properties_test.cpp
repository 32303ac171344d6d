#include "document/settings/dialog_properties.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "skinner/skin/properties.h"
#include "tests/document/document_home.h"

namespace {

TEST(DialogProperties, OneObjectUntilDestroyed) {
    testing_support::DocumentHome home;  // no settings skin there: the object is made all the same
    skinner::Properties& first = dialog_properties();
    EXPECT_EQ(&dialog_properties(), &first);
    destroy_dialog_properties();
    dialog_properties();
    destroy_dialog_properties();
}

// The dialog skin is found through the program folder's macro, wherever the program runs from.
TEST(DialogProperties, LoadsTheDialogSkinOfTheProgramFolder) {
    device::Screen screen(std::make_unique<device::MemoryScreenBackend>(device::Size{480, 640}));
    setenv("TAMBERLIVOXEN_HOME", TLX_BINARY_DIR, 1);
    destroy_dialog_properties();
    EXPECT_TRUE(dialog_properties().skin().is_valid());
    destroy_dialog_properties();
    unsetenv("TAMBERLIVOXEN_HOME");
}

}  // namespace
