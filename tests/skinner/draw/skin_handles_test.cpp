// From skin descriptions to drawing handles.
#include "skinner/draw/skin_handles.h"

#include <gtest/gtest.h>

#include "tests/support/golden_image.h"
#include "tests/support/picture_fixtures.h"

namespace {

TEST(SkinHandles, PicturePartsKeepTheirGeometry) {
    testing_support::FakeSkinFiles files;
    // The archive holds only this image, and its name joins the part name Back with an _x2 suffix
    // to go with the scale of 2 set on the part.
    files.archive[L"Back_x2.bmp"] = testing_support::bmp_of(testing_support::filled_buffer(20, 20, 0x123456));
    skinner::SkinPicture part;
    part.index = 0;
    part.name = L"Back";
    part.origin = {2, 4};
    part.border_min = {6, 8};
    part.border_max = {10, 12};
    part.end = {16, 18};
    part.stretch = true;
    part.scale = 2;
    const skinner::Picture p = skinner::make_picture(L"/skins/a.skn", part);
    ASSERT_NE(p.get_rep(), nullptr);
    EXPECT_TRUE(p.get_rep()->is_loaded());
    EXPECT_EQ(p.get_rep()->scale(), 2);
    EXPECT_EQ(p.origin(), (skinner::Point{2, 4}));
    EXPECT_EQ(p.border_min(), (skinner::Point{6, 8}));
    EXPECT_EQ(p.border_max(), (skinner::Point{10, 12}));
    EXPECT_EQ(p.end(), (skinner::Point{16, 18}));
    EXPECT_TRUE(p.is_stretch());
    // A default description is accepted and gives a handle with a null rep, so callers have to
    // test get_rep() before using it.
    EXPECT_EQ(skinner::make_picture(L"/skins/a.skn", skinner::SkinPicture{}).get_rep(), nullptr);
}

TEST(SkinHandles, FontsAndColours) {
    skinner::SkinFont font;
    font.index = 3;
    font.description = L"14 1 0 0 Tahoma";
    font.scale = 2;
    const skinner::Font f = skinner::make_font(font);
    ASSERT_NE(f.get_rep(), nullptr);
    EXPECT_EQ(f.get_rep()->logical_height(), -37);
    EXPECT_EQ(skinner::make_font(skinner::SkinFont{}).get_rep(), nullptr);
    // GDI keeps red in the lowest byte, so 0x11, 0x22, 0x33 come out reversed as 0x332211; the
    // fourth component, 0xFF, leaves no trace in the result.
    EXPECT_EQ(skinner::gdi_colour({0x11, 0x22, 0x33, 0xFF}), 0x332211u);
}

}  // namespace
