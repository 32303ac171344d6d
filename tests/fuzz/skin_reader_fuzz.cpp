// Feeds damaged skins to the skin reader and the skin properties: a valid compiled skin with bytes
// overwritten (or cut short) as the input says, or, when the input starts with 0, the input itself as a
// skin file. Every lookup must stay inside the data and end, whatever the links say.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_file/skin_search.h"
#include "skinner/skin/skin_file/skin_validator.h"
#include "skinner/skin/skin_picture_check.h"
#include "tests/support/test_skin.h"
#include "tools/skin-compiler/skin_dump.h"

namespace {

const char* const kSeed = R"(skin Fuzz
resolution 240 320
pictures bg
form Main
  point Size 240 268
  int Fullscreen 0
  string Devices P
  picture Background bg 0 0 1 1 2 2 3 3 stretch
  color Normal 1 2 3 4
  font Normal "14 1 0 0 Tahoma"
  template btnOk Auto.Button
  control btnOk
    int X 1
    string Text hello
  end
  control frm
    point Position 1 2
  end
end
form MainWide
  point Size 320 188
end
kind KindScroll
  int ScrollWidth 12
end
)";

const std::vector<std::uint8_t>& base_skin() {
    static const std::vector<std::uint8_t> bytes = testing_support::compile_test_skin(kSeed);
    return bytes;
}

std::vector<std::uint8_t> mutated(const std::uint8_t* input, std::size_t size) {
    if (size > 0 && input[0] == 0) {
        return std::vector<std::uint8_t>(input + 1, input + size);
    }
    std::vector<std::uint8_t> skin = base_skin();
    // Each 3 input bytes overwrite one byte: a 16-bit position, then the value.
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const std::size_t at = (input[i] | input[i + 1] << 8) % skin.size();
        skin[at] = input[i + 2];
    }
    // An input of a length 1 mod 3 also cuts the skin short.
    if (size % 3 == 1) {
        skin.resize(skin.size() * input[size - 1] / 255);
    }
    return skin;
}

void exercise(skinner::Properties& p) {
    const wchar_t* const forms[] = {L"Main", L"MainWide", L"M", L""};
    for (const wchar_t* form : forms) {
        for (const wchar_t* control : {L"btnOk", L"frm", L"KindScroll"}) {
            p.get_int(form, control, L"X", 0);
            p.get_text(form, control, L"Text", L"");
            p.get_point(form, control, L"Position", {});
            p.get_picture(form, control, L"Background", {});
            p.get_font(form, control, L"Normal", {});
            p.get_color(form, control, L"Normal", {});
            p.get_cursor(form, control, L"Text", L"ARROW");
        }
        p.get_form_picture(form, L"Background", {});
        const int count = p.get_template_count(form);
        for (int i = 0; i < count && i < 8; ++i) {
            p.get_template(form, i);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // For the whole fuzzing run.
    static const skinner::ScopedFatalReporter reporter([](std::wstring_view, std::wstring_view) {});
    static const skinner::ScopedSkinLogSink log_sink([](std::wstring_view) {});
    static const skinner::ScopedSkinPictureLoader loader(
        [](const skinner::SkinPictureRequest&) { return true; });
    std::vector<std::uint8_t> skin = mutated(data, size);

    // The searches alone, on unchecked data with links taken from the input.
    int counter = 0;
    const std::uint32_t root =
        size >= 4 ? static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : 72;
    skinner::find_entry(skin, root, u"Main", counter);
    skinner::find_node(skin, root & 0xFFFF, root >> 16, 4, u"Main", counter);
    skinc::skin_data_of(skin);
    skinc::dump_skin(skin);

    for (const skinner::ScreenSize screen : {skinner::ScreenSize{240, 320}, skinner::ScreenSize{480, 640}}) {
        skinner::Properties properties(std::make_unique<skinner::PropertiesImpl>(
            skinner::PropertiesImpl::from_file_bytes(L"/fuzz/Fuzz.skin", skin, screen)));
        exercise(properties);
        properties.check_version(L"Fuzz", screen);
    }
    skinner::check_skin_bytes_version(skin, L"", {240, 320});
    return 0;
}
