/*
 * Exercises registry reads, writes and subkey listing against a store file that belongs to one
 * test, because each test first builds a TestHome that redirects the store. Paths are given as one
 * text with the root name in front, except for registry_open_key, which takes the root as an enum.
 * The two readers report failure differently: for an absent value or one of the other type the
 * string reader returns false, while the DWORD reader returns true. The output argument therefore
 * starts with a marker value, and the marker's survival shows that nothing was read.
 */
#include "foundation/registry.h"

#include <gtest/gtest.h>

#include "device/system/registry_store.h"
#include "tests/foundation/test_home.h"

namespace {

using testing_support::TestHome;

const std::wstring kWexa = L"HKEY_CURRENT_USER\\Software\\WEXA";

TEST(Registry, ReadingAMissingValueCreatesTheKeyAndLeavesOutAlone) {
    TestHome home;
    uint32_t out = 77;
    EXPECT_TRUE(os::registry_get_dword(kWexa, L"Log", out));
    EXPECT_EQ(out, 77u);
    // The key header is in the store file although nothing was set: the read alone wrote it.
    EXPECT_NE(TestHome::read(home.registry()).find("[HKEY_CURRENT_USER\\Software\\WEXA]"), std::string::npos);
    std::wstring text = L"keep";
    EXPECT_FALSE(os::registry_get_string(kWexa, L"Skin", text));
    EXPECT_EQ(text, L"keep");
    EXPECT_TRUE(os::registry_list_subkeys(L"HKEY_CURRENT_USER\\Software").size() == 1);
}

TEST(Registry, ValuesRoundTripWithTheirTypes) {
    TestHome home;
    EXPECT_TRUE(os::registry_set_dword(kWexa, L"Flicker", 1));
    EXPECT_TRUE(os::registry_set_string(kWexa, L"Skin", L"%app_path%/skins/Default/Default.skin"));
    EXPECT_TRUE(os::registry_set_string(kWexa, L"Empty", L""));
    uint32_t number = 0;
    EXPECT_TRUE(os::registry_get_dword(kWexa, L"Flicker", number));
    EXPECT_EQ(number, 1u);
    std::wstring text;
    EXPECT_TRUE(os::registry_get_string(kWexa, L"Skin", text));
    EXPECT_EQ(text, L"%app_path%/skins/Default/Default.skin");
    // A failed read would leave this marker, so an empty result proves that the empty string was
    // stored and found.
    text = L"not yet";
    EXPECT_TRUE(os::registry_get_string(kWexa, L"Empty", text));
    EXPECT_EQ(text, L"");
    // A REG_DWORD is not a string, and a string is not a DWORD.
    text = L"keep";
    EXPECT_FALSE(os::registry_get_string(kWexa, L"Flicker", text));
    EXPECT_EQ(text, L"keep");
    number = 5;
    EXPECT_TRUE(os::registry_get_dword(kWexa, L"Skin", number));
    EXPECT_EQ(number, 5u);
}

TEST(Registry, PathsMustBeginWithAnExactRootName) {
    TestHome home;
    const struct {
        std::wstring path;
        bool has_root;
    } cases[] = {
        {L"HKEY_CURRENT_USER\\Software\\WEXA", true},
        {L"HKEY_LOCAL_MACHINE\\SOFTWARE", true},
        {L"HKEY_CLASSES_ROOT\\.mp3", true},
        {L"HKEY_USERS\\x", true},
        {L"HKEY_CURRENT_USER", true},  // the root itself
        {L"hkey_current_user\\Software\\WEXA", false},
        {L"HKEY_CURRENT_USERX\\Software", false},
        {L"HKEY_CURRENT_USER/Software", false},
        {L"Software\\WEXA", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        uint32_t out = 0;
        // The value v does not exist at this first read, so the result depends on the root name
        // alone.
        EXPECT_EQ(os::registry_get_dword(c.path, L"v", out), c.has_root)
            << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(os::registry_set_dword(c.path, L"v", 1), c.has_root);
    }
}

TEST(Registry, SubKeysListInNameOrderWithoutCreating) {
    TestHome home;
    const std::wstring keys = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys";
    // Written out of order and in mixed case. Comparing plain character codes would put 40c3 last,
    // since 'c' sorts after 'C'; the expected list has it between 40C1 and 40C5.
    for (const wchar_t* k : {L"40C5", L"40C1", L"40c3"}) {
        EXPECT_TRUE(os::registry_set_string(keys + L"\\" + k, L"Name", L"Button"));
    }
    EXPECT_EQ(os::registry_list_subkeys(keys), (std::vector<std::wstring>{L"40C1", L"40c3", L"40C5"}));
    EXPECT_TRUE(os::registry_list_subkeys(keys + L"\\Missing").empty());
    // With false as the last argument a missing key is not opened, which shows that listing it
    // just above did not create it.
    EXPECT_FALSE(device::registry_open_key(device::RegistryRoot::LocalMachine,
                                           L"SOFTWARE\\Microsoft\\Shell\\Keys\\Missing", false));
    EXPECT_TRUE(os::registry_list_subkeys(L"hkey_local_machine\\SOFTWARE").empty());
}

}  // namespace
