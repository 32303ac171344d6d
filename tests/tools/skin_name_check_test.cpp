// The skin compiler's include statement and its check of a skin against the names the program looks up.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/skin-compiler/name_check.h"
#include "tools/skin-compiler/skin_package.h"

namespace {

using testing_support::TempDir;

// Tests two parts of the skin compiler: the check of a skin against a list of required names, and
// the include statement. The name tests take one sample skin, edit its text, parse it in memory
// and write the list to a temporary file, because check_required_names reads the list from a path.
// The include tests write real source files and go through build_skin_file, as an included path
// depends on where the including file lies. Faults are read back from the Diagnostics object that
// was passed through the steps.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The tests edit this text by searching for exact pieces of it, so its wording, indentation and
// order matter. MainWide lists btnPlay before btnClose while Main has them the other way round;
// that lets a case remove the pair from MainWide alone.
const char* const kSkin = R"(skin Tamberlivoxen_500
resolution 240 320
form Main
  point Size 240 268
  template btnClose Auto.Button
  control btnClose
    string Action BUTTON_CLOSE
  end
  control btnPlay
  end
  control Panel
    string FormTemplate TplPanel
  end
end
form MainWide
  point Size 320 188
  control btnPlay
  end
  control btnClose
  end
  control Panel
    string FormTemplate TplPanel
  end
end
form TplPanel
  point Size 240 100
  control lstFiles
    string KindScroll ScrollV
  end
end
form Dropdown
  int StartPosition 6
end
kind ScrollV
  int Vertical 1
end
)";

class SkinNameCheckTest : public ::testing::Test {
  protected:
    // The errors of checking kSkin (with `replace` applied) against the list text.
    std::vector<std::string> check(const std::string& list, const std::string& from = "",
                                   const std::string& to = "") {
        std::string skin = kSkin;
        if (!from.empty()) {
            // Only the first occurrence is replaced. If the piece is not in kSkin, find returns
            // npos and replace throws std::out_of_range, so a stale case cannot pass unnoticed.
            skin.replace(skin.find(from), from.size(), to);
        }
        skinc::Diagnostics diagnostics;
        const skinc::SkinSource source = skinc::parse_skin_source(skin, "test.skinsrc", diagnostics);
        // The edited skin must still parse; otherwise the returned list would mix parse errors
        // with those of the name check.
        EXPECT_TRUE(diagnostics.ok());
        write(m_dir.file("test.names"), list);
        skinc::check_required_names(source, m_dir.file("test.names"), diagnostics);
        return diagnostics.errors;
    }
    TempDir m_dir;
};

TEST_F(SkinNameCheckTest, AGoodSkinPasses) {
    // Main at 240x268 is too high for the 320x188 area and MainWide at 320x188 is too wide for the
    // 240x268 one, so each area needs its own variant. TplPanel at 240x100 fits both.
    EXPECT_TRUE(check("workarea 240 268\nworkarea 320 188\nmembers Main btnPlay Panel\n"
                      "members TplPanel lstFiles\nkinds ScrollV\ndropdown Dropdown\n")
                    .empty());
}

TEST_F(SkinNameCheckTest, EachFaultIsReported) {
    struct Case {
        const char* list;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"members Main btnStop\n", "", "", "has no control \"btnStop\""},
        // Every variant must hold the name, not only the first one.
        {"members Main btnPlay\n", "  control btnPlay\n  end\n  control btnClose\n  end\n", "",
         "\"MainWide\" has no control \"btnPlay\""},
        {"members Main btnClose\n", "", "", "lists \"btnClose\" as a template"},
        {"templates Main btnPlay\n", "", "", "lacks the template \"btnPlay\""},
        {"members Settings x\n", "", "", "no form \"Settings\""},
        {"workarea 200 200\nmembers TplPanel lstFiles\n", "", "", "fits the work area 200x200"},
        {"kinds ComboButton\n", "", "", "no kind \"ComboButton\""},
        {"dropdown Dropdown\n", "  int StartPosition 6\n", "  point Size 10 10\n", "needs no Size"},
        {"closer MainWide BUTTON_CLOSE\n", "", "", "no template with Action BUTTON_CLOSE"},
        {"noclose Main\n", "", "", "must not close"},
        // References from properties are checked without being listed.
        {"", "string KindScroll ScrollV", "string KindScroll ScrollX", "missing kind \"ScrollX\""},
        {"", "FormTemplate TplPanel\n  end\nend\nform MainWide",
         "FormTemplate TplPanes\n  end\nend\nform MainWide", "missing form \"TplPanes\""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = check(c.list, c.from, c.to);
        ASSERT_FALSE(errors.empty()) << c.expected;
        // Only the first error is compared, so a case may cause further ones.
        EXPECT_NE(errors.front().find(c.expected), std::string::npos) << errors.front();
    }
}

TEST_F(SkinNameCheckTest, EachPlatformOfTheSkinIsCheckedWithItsOwnVariantsAndWorkAreas) {
    const std::string list = "workarea 240 268\nworkarea 240 266 S\nmembers Main btnPlay\n";
    const std::string header = "resolution 240 320\n";
    // The text ends with the form line it replaces, so TplPanel's own body still follows its
    // header. MainPhone is two units lower than Main, 266 against 268, and has no controls.
    const std::string phone_form =
        "form MainPhone\n  point Size 240 266\n  string Devices S\nend\nform TplPanel";
    struct Case {
        const char* name;
        std::string devices;
        bool with_phone_form;
        const char* expected;  // "" for none
    };
    // The first case includes MainPhone, which lacks btnPlay, and still expects no error: a skin
    // for P alone is not held to the S work area or to a form marked S.
    const Case cases[] = {
        {"a Pocket PC skin never looks at the Smartphone", "devices P\n", true, ""},
        {"Main fits no Smartphone", "devices PS\n", false,
         "(Smartphone): no variant of \"Main\" fits the work area 240x266"},
        {"a Smartphone's variant must hold the names too", "devices PS\n", true,
         "(Smartphone): form \"MainPhone\" has no control \"btnPlay\""},
        {"an empty devices text is for both", "", false, "(Smartphone): no variant"},
    };
    for (const Case& c : cases) {
        std::string skin = kSkin;
        skin.replace(skin.find(header), header.size(), header + c.devices);
        if (c.with_phone_form) {
            // 13 is the length of "form TplPanel", the piece being replaced.
            skin.replace(skin.find("form TplPanel"), 13, phone_form);
        }
        skinc::Diagnostics diagnostics;
        const skinc::SkinSource source = skinc::parse_skin_source(skin, "test.skinsrc", diagnostics);
        ASSERT_TRUE(diagnostics.ok()) << c.name;
        write(m_dir.file("test.names"), list);
        skinc::check_required_names(source, m_dir.file("test.names"), diagnostics);
        if (std::string(c.expected).empty()) {
            // GoogleTest evaluates the streamed message only when the check fails, so front() is
            // not called on an empty list.
            EXPECT_TRUE(diagnostics.errors.empty()) << c.name << ": " << diagnostics.errors.front();
        } else {
            ASSERT_EQ(diagnostics.errors.size(), 1u) << c.name;
            EXPECT_NE(diagnostics.errors[0].find(c.expected), std::string::npos) << diagnostics.errors[0];
        }
    }
}

TEST_F(SkinNameCheckTest, IncludesReadRelativeToTheIncludingFileAndNameItInMessages) {
    std::filesystem::create_directories(m_dir.path() / "looks");
    write(m_dir.file("looks/button.inc"), "int Width 20\nbogus line here\n");
    // The include stands inside a kind, so the lines of button.inc are read as properties of
    // ScrollV; that is why its bad line is reported as an unknown property type.
    write(m_dir.file("shared.inc"), "kind ScrollV\n  include looks/button.inc\nend\n");
    write(m_dir.file("skin.skinsrc"),
          "skin S\nresolution 240 320\ninclude shared.inc\ninclude missing.inc\n");
    skinc::Diagnostics diagnostics;
    skinc::PackageOptions options;
    options.plain = true;
    skinc::build_skin_file(m_dir.file("skin.skinsrc"), "skin.skin", options, diagnostics);
    ASSERT_EQ(diagnostics.errors.size(), 2u);
    EXPECT_NE(diagnostics.errors[0].find("button.inc:2: error: unknown property type \"bogus\""),
              std::string::npos)
        << diagnostics.errors[0];
    EXPECT_NE(diagnostics.errors[1].find("skin.skinsrc:4: error: cannot read the included file"),
              std::string::npos)
        << diagnostics.errors[1];
}

TEST_F(SkinNameCheckTest, AFileIncludingItselfStops) {
    write(m_dir.file("loop.skinsrc"), "skin S\nresolution 240 320\ninclude loop.skinsrc\n");
    skinc::Diagnostics diagnostics;
    skinc::PackageOptions options;
    options.plain = true;
    skinc::build_skin_file(m_dir.file("loop.skinsrc"), "loop.skin", options, diagnostics);
    ASSERT_FALSE(diagnostics.errors.empty());
    // The loop is ended by the limit on depth, so the last error is the one compared; others may
    // come before it.
    EXPECT_NE(diagnostics.errors.back().find("nested deeper than 8"), std::string::npos);
}

}  // namespace
