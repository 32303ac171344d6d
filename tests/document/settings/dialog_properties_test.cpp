#include "document/settings/dialog_properties.h"

#include <gtest/gtest.h>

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

}  // namespace
