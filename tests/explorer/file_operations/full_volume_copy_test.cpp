// A copy onto a volume without room for it: the explorer's error form says why ("No space left on
// device"), in the language's words, not only that the copy failed, and the old file of that name
// stays. On a small tmpfs in a private mount namespace; needs the right to mount (root, as in CI) and
// skips otherwise.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "device/base/text_encoding.h"
#include "explorer/file_operations/explorer_manager.h"
#include "tests/explorer/file_operations/explorer_forms_fixture.h"
#include "tests/explorer/file_operations/scripted_manager.h"
#include "tests/support/private_mounts.h"

namespace {

using namespace explorer_testing;

struct LanguageCase {
    const char* language;
    std::wstring message;
};

class FullVolume : public ExplorerForms, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(FullVolume, ACopyOntoItSaysWhyItFailed) {
    const std::string reason = testing_support::private_mounts();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    ASSERT_TRUE(m_properties->set_language(
        device::decode_ansi(std::string(TLX_SOURCE_DIR) + "/data/" + GetParam().language + ".lng")));
    Trees trees;
    trees.file("src/big.wav", std::string(3 << 20, 'b'));
    trees.folder("card");
    testing_support::SmallVolume card(trees.at("card"), "1m");
    ASSERT_EQ(card.error(), "");
    trees.file("card/big.wav", "the old big");
    ExplorerManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    std::vector<std::wstring> messages;
    script({[&] {
                // "Replace file?": yes.
                skinner::Form* form = skinner::Form::get_modal_form();
                ASSERT_NE(form, nullptr);
                tap(*form, L"btnYes");
            },
            wait_until(
                [] {
                    skinner::Form* form = skinner::Form::get_modal_form();
                    return is_modal_form_up(form) && form->find_control(L"btnClose") != nullptr;
                },
                [&] {
                    skinner::Form* form = skinner::Form::get_modal_form();
                    messages.push_back(frame_text(*form, L"frmMessage"));
                    shoot(std::string("explorer-CopyErrorFullVolume") +
                          (GetParam().language == std::string("English") ? "" : "-de") + "-480x640");
                    tap(*form, L"btnClose");
                })});
    EXPECT_FALSE(manager.copy({trees.wat("src/big.wav")}, trees.wat("card")));
    EXPECT_TRUE(script_done());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], GetParam().message);
    EXPECT_EQ(trees.content("card/big.wav"), "the old big");
}

INSTANTIATE_TEST_SUITE_P(
    InTwoLanguages, FullVolume,
    ::testing::Values(
        LanguageCase{"English", L"big.wav could not be copied. Reason: " +
                                    device::decode_ansi(std::strerror(ENOSPC)) + L"."},
        LanguageCase{"German", L"big.wav konnte nicht kopiert werden. Grund: Auf dem Datenträger ist kein Platz mehr."}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
