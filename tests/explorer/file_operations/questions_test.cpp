// The questions and messages of the file operations in their skinned forms, driven by synthetic taps:
// the message keys, captions and macros of each, the answer of each button, and a form closed without a
// button answering No.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/base/platform.h"
#include "device/window/virtual_keys.h"
#include "explorer/file_operations/explorer_manager.h"
#include "tests/explorer/file_operations/explorer_forms_fixture.h"

namespace {

using namespace explorer_testing;

// One row per question or report. The call runs it on a manager and turns its result into an int,
// and the two strings are what the form must show once the paths are filled in.
struct QuestionCase {
    const char* name;
    std::function<int(ExplorerManager&)> call;  // the answer, or -1 for a report
    const wchar_t* caption;
    const wchar_t* message;
};

// The two paths differ in folder and in file name, so the expected texts show which one a message
// uses and whether it is whole or cut to its name: Overwrite shows "b.mp3", DeleteReadOnly the
// full "/music/in/a.mp3".
const std::wstring kSource = L"/music/in/a.mp3";
const std::wstring kTarget = L"/music/out/b.mp3";

// The error reports return a bool, mapped so that false becomes -1, which skips the answer check,
// and true becomes 1, which is then compared with No.
std::vector<QuestionCase> question_cases() {
    return {
        {"DeleteReadOnly", [](ExplorerManager& m) { return int(m.ask_delete_read_only(kSource)); },
         L"Read-only file", L"/music/in/a.mp3 is read-only. Delete it?"},
        {"Overwrite", [](ExplorerManager& m) { return int(m.ask_overwrite(kSource, kTarget)); },
         L"Replace file", L"b.mp3 already exists. Replace it?"},
        {"OverwriteReadOnly",
         [](ExplorerManager& m) { return int(m.ask_overwrite_read_only(kSource, kTarget)); },
         L"Read-only file", L"b.mp3 is read-only. Replace it anyway?"},
        {"MoveReadOnly", [](ExplorerManager& m) { return int(m.ask_move_read_only(kSource, kTarget)); },
         L"Read-only file", L"a.mp3 is read-only. Move it?"},
        {"Recursive",
         [](ExplorerManager& m) {
             // The second path lies below the first, and the message names them in the reverse
             // order, the inner one first.
             m.report_recursive_operation(L"/music/in", L"/music/in/sub/in");
             return -1;
         },
         L"Cannot copy or move", L"/music/in/sub/in lies inside /music/in."},
        {"Self",
         [](ExplorerManager& m) {
             m.report_self_operation(kSource, kSource);
             return -1;
         },
         L"Cannot copy or move", L"/music/in/a.mp3 cannot be copied or moved onto itself."},
        {"DeleteError", [](ExplorerManager& m) { return m.report_delete_error(kSource) ? 1 : -1; },
         L"Delete failed", L"a.mp3 could not be deleted."},
        {"CopyError", [](ExplorerManager& m) { return m.report_copy_error(kSource, kTarget) ? 1 : -1; },
         L"Copy failed", L"a.mp3 could not be copied."},
        {"MoveError", [](ExplorerManager& m) { return m.report_move_error(kSource, kTarget) ? 1 : -1; },
         L"Move failed", L"a.mp3 could not be moved."},
    };
}

class Questions : public ExplorerForms, public ::testing::WithParamInterface<QuestionCase> {};

// The script is queued before the call because the call returns only when its form has closed. The
// step runs while the form is up, and writes its findings into locals that the checks read
// afterwards.
TEST_P(Questions, ShowTheirCaptionAndMessageWithTheMacrosReplaced) {
    const QuestionCase& c = GetParam();
    ExplorerManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    std::wstring caption, message, form_name;
    script({[&] {
        skinner::Form* form = skinner::Form::get_modal_form();
        ASSERT_NE(form, nullptr);
        // The texts are read before the tap, since the tap closes the form they belong to.
        caption = frame_text(*form, L"frmCaption");
        message = frame_text(*form, L"frmMessage");
        shoot(std::string("explorer-") + c.name + "-480x640");
        // A form with btnClose is left through it and any other through btnNo, so one script
        // serves reports and questions alike, and a question's answer must then be No.
        tap(*form, form->find_control(L"btnClose") != nullptr ? L"btnClose" : L"btnNo");
    }});
    const int answer = c.call(manager);
    // Without this check, a form that never came up would only show as two empty strings below.
    EXPECT_TRUE(script_done());
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(message, c.message);
    if (answer != -1) {
        EXPECT_EQ(answer, No);
    }
}

INSTANTIATE_TEST_SUITE_P(Every, Questions, ::testing::ValuesIn(question_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The form's name is narrow because it also goes into the test's name, and it is decoded to a wide
// string for the manager.
struct ButtonCase {
    const char* form;
    const wchar_t* button;
    FileOperationAnswer answer;
};

class Buttons : public ExplorerForms, public ::testing::WithParamInterface<ButtonCase> {};

// One question is enough here, because the answer depends on the form and the button tapped and
// not on the message shown.
TEST_P(Buttons, AnswerWhatTheySay) {
    const ButtonCase& c = GetParam();
    ExplorerManager manager(nullptr, m_properties.get(), device::decode_ansi(c.form));
    script({[&] {
        if (std::string(c.form) == "ConfirmYesNo") {
            shoot("explorer-ConfirmYesNo-480x640");
        }
        tap(*skinner::Form::get_modal_form(), c.button);
    }});
    EXPECT_EQ(manager.ask_overwrite(kSource, kTarget), c.answer);
    EXPECT_TRUE(script_done());
}

INSTANTIATE_TEST_SUITE_P(
    Both, Buttons,
    ::testing::Values(ButtonCase{"ConfirmYesNo", L"btnYes", Yes}, ButtonCase{"ConfirmYesNo", L"btnNo", No},
                      ButtonCase{"Confirm5Way", L"btnYes", Yes}, ButtonCase{"Confirm5Way", L"btnNo", No},
                      ButtonCase{"Confirm5Way", L"btnYesAll", YesToAll},
                      ButtonCase{"Confirm5Way", L"btnNoAll", NoToAll},
                      ButtonCase{"Confirm5Way", L"btnCancel", Cancel}),
    [](const auto& info) {
        return std::string(info.param.form) + "_" + device::encode_ansi(info.param.button);
    });

// Enter answers as the question's first Yes button and Escape as its Cancel button (No where it has
// none); a report closes on either. On a Smartphone, whose answers stand in the soft keys' menus,
// Escape is the Back key. A key the form leaves alone would leave it open: the last step then times
// out and closes it.
struct KeyCase {
    device::Platform platform;
    const char* form;
    uint32_t key;
    FileOperationAnswer answer;
};

// The platform is switched in the constructor, so it already holds when SetUp runs and stays until
// the fixture is destroyed, over both rounds of the test.
class Keys : public ExplorerForms, public ::testing::WithParamInterface<KeyCase> {
  protected:
    Keys() : m_platform(GetParam().platform) {}
    // The second step waits for a condition that never comes true. If the key closes the form,
    // this step is still queued when the call returns, and the count of one left proves that the
    // key did it.
    void press_then_wait_for_the_form_to_go() {
        // The key is copied into the step, which runs only after this function has returned. Any
        // key other than VK_RETURN is sent with 27, so a case with a third key needs its own value
        // here.
        const uint32_t key = GetParam().key;
        script({[key] { device::MemoryScreenBackend::key(key, key == device::VK_RETURN ? 13 : 27); },
                wait_until([] { return false; }, [] {})});
    }
    bool only_the_waiting_step_is_left() const { return m_steps.size() == 1; }

    device::ScopedPlatform m_platform;
};

TEST_P(Keys, AnswerAsTheQuestionsButtonsAndCloseAReport) {
    const KeyCase& c = GetParam();
    ExplorerManager manager(nullptr, m_properties.get(), device::decode_ansi(c.form));
    press_then_wait_for_the_form_to_go();
    EXPECT_EQ(manager.ask_overwrite(kSource, kTarget), c.answer);
    EXPECT_TRUE(only_the_waiting_step_is_left());
    // The waiting step of the first round is dropped, so that the count after the report covers
    // only the steps of the second round.
    m_steps.clear();
    press_then_wait_for_the_form_to_go();
    manager.report_self_operation(kSource, kTarget);
    EXPECT_TRUE(only_the_waiting_step_is_left());
}

// Two platforms with four rows each give eight cases. The same key has different answers on the
// two forms: Escape is No on ConfirmYesNo and Cancel on Confirm5Way.
std::vector<KeyCase> key_cases() {
    std::vector<KeyCase> out;
    for (const device::Platform platform : {device::Platform::PocketPc, device::Platform::Smartphone}) {
        for (const KeyCase& c : {KeyCase{platform, "ConfirmYesNo", device::VK_RETURN, Yes},
                                 KeyCase{platform, "ConfirmYesNo", device::VK_ESCAPE, No},
                                 KeyCase{platform, "Confirm5Way", device::VK_RETURN, Yes},
                                 KeyCase{platform, "Confirm5Way", device::VK_ESCAPE, Cancel}}) {
            out.push_back(c);
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Both, Keys, ::testing::ValuesIn(key_cases()), [](const auto& info) {
    return std::string(info.param.platform == device::Platform::Smartphone ? "Smartphone_" : "PocketPc_") +
           info.param.form + (info.param.key == device::VK_RETURN ? "_Enter" : "_Escape");
});

// Each question's form is as tall as its message: a one-line message leaves no empty band above the
// buttons, a long one makes the form taller and every line stays inside the message, above the buttons.
struct LengthCase {
    const char* form;
    std::wstring path;
    size_t lines;  // at least
};

class MessageLengths : public ExplorerForms, public ::testing::WithParamInterface<LengthCase> {};

// The step measures the open form and the checks run after it has closed. From top to bottom the
// order must be the end of the text, the end of the message, the buttons, the end of the form.
TEST_P(MessageLengths, FitTheirForm) {
    const LengthCase& c = GetParam();
    ExplorerManager manager(nullptr, m_properties.get(), device::decode_ansi(c.form));
    size_t lines = 0;
    // The top starts very high and the bottom at zero, so the first button found replaces both. If
    // no button were found, the huge top would fail the check of the gap at the end.
    int text_bottom = 0, message_bottom = 0, buttons_top = 1 << 30, buttons_bottom = 0, form_height = 0;
    script({[&] {
        skinner::Form* form = skinner::Form::get_modal_form();
        // A missing control and one of another type both give null here, so one assertion covers
        // the two.
        auto* message = dynamic_cast<skinner::ControlFrame*>(form->find_control(L"frmMessage"));
        ASSERT_NE(message, nullptr);
        lines = message->get_lines().size();
        // The first value is where the laid-out text ends and the second where its control ends.
        // Text that reaches below its control would be cut off.
        text_bottom = message->get_position().y + message->get_text_extent().y;
        message_bottom = message->get_position().y + message->get_size().y;
        // The list covers the buttons of both forms, and names that a form does not have are
        // skipped.
        for (const wchar_t* name : {L"btnYes", L"btnNo", L"btnYesAll", L"btnNoAll", L"btnCancel"}) {
            if (skinner::Control* b = form->find_control(name)) {
                buttons_top = std::min(buttons_top, b->get_position().y);
                buttons_bottom = std::max(buttons_bottom, b->get_position().y + b->get_size().y);
            }
        }
        form_height = form->get_size().y;
        if (c.lines > 1) {
            shoot(std::string("explorer-") + c.form + "-long-480x640");
        }
        tap(*form, L"btnNo");
    }});
    // This question shows the whole path, so the path's length sets the number of lines. The
    // overwrite question shows only a file name and would stay short with the long path's folders.
    manager.ask_delete_read_only(c.path);
    // The measurements are set only inside the step, so comparing them makes no sense unless it
    // ran.
    ASSERT_TRUE(script_done());
    EXPECT_GE(lines, c.lines);
    EXPECT_LE(text_bottom, message_bottom);  // no line cut off
    EXPECT_LE(message_bottom, buttons_top);
    EXPECT_LE(buttons_bottom, form_height);
    // At most one empty line's height (and a margin) between the text and the buttons.
    EXPECT_LE(buttons_top - text_bottom, 2 * 13 * 2 + 12) << "lines: " << lines;
}

// The literals join into one path of about a hundred characters, with spaces at which it can wrap.
const std::wstring kLongPath =
    L"/music/field recordings of the year/a folder with a long name/and one more folder below/dawn "
    L"chorus.mp3";

// A path holds characters that a test name may not, so the index tells the cases apart, as in
// ConfirmYesNo_0 and Confirm5Way_3.
INSTANTIATE_TEST_SUITE_P(
    Both, MessageLengths,
    ::testing::Values(LengthCase{"ConfirmYesNo", L"/a.mp3", 1}, LengthCase{"ConfirmYesNo", kLongPath, 4},
                      LengthCase{"Confirm5Way", L"/a.mp3", 1}, LengthCase{"Confirm5Way", kLongPath, 4}),
    [](const auto& info) { return std::string(info.param.form) + "_" + std::to_string(info.index); });

TEST_F(ExplorerForms, AQuestionClosedWithoutAButtonAnswersNo) {
    ExplorerManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    script({[&] {
        device::post_message(skinner::Form::get_modal_form()->get_window(), device::WM_CLOSE, 0, 0);
    }});
    // This form has a Cancel button too, yet closing its window counts as No, while Escape on the
    // same form answers Cancel.
    EXPECT_EQ(manager.ask_overwrite(kSource, kTarget), No);
    EXPECT_TRUE(script_done());
}

TEST_F(ExplorerForms, AKeyMissingFromTheLanguageShowsTheKeyItself) {
    // These properties come from the settings skin alone and stand in for the fixture's own. They
    // are declared before the manager, which holds their address, so they outlive it.
    skinner::Properties bare(
        device::decode_ansi(std::string(TLX_BINARY_DIR) + "/skins/settings/settings.skin"),
        skinner::ScreenSize{480, 640});
    ExplorerManager manager(nullptr, &bare, L"ConfirmYesNo");
    std::wstring caption, message;
    script({[&] {
        skinner::Form* form = skinner::Form::get_modal_form();
        caption = frame_text(*form, L"frmCaption");
        message = frame_text(*form, L"frmMessage");
        tap(*form, L"btnYes");
    }});
    EXPECT_EQ(manager.ask_overwrite(kSource, kTarget), Yes);
    // The caption's key is the message's key with "_caption" added, and both come out unchanged
    // when no text is found for them.
    EXPECT_EQ(caption, L"on_overwrite_caption");
    EXPECT_EQ(message, L"on_overwrite");
}

}  // namespace
