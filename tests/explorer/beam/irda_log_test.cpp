// What the connector writes to the log: one line per failure with its text and code, none when cancelled.
#include <gtest/gtest.h>

#include <thread>

#include "device/base/text_encoding.h"
#include "explorer/beam/irda_connector.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "tests/explorer/beam/obex_test_peer.h"
#include "tests/foundation/test_home.h"

namespace {

// home is built before SetUp and destroyed after TearDown, so both registry writes happen while it
// exists. Each write is followed by a call to os::log().
class IrdaLog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
        os::log();
    }
    void TearDown() override {
        os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0);
        os::log();
    }
    // Returns the raw bytes of the file, so expected text must be encoded as UTF-16LE behind the
    // FF FE mark; flush the log before calling.
    std::string log_text() const { return testing_support::TestHome::read(home.log_file()); }
    static std::string utf16(const std::wstring& text) { return device::encode_utf16le(text); }
    testing_support::TestHome home;
    PeerFolder folder;
};

TEST_F(IrdaLog, ARefusedConnectLogsTheRecvLineWithTheCode) {
    ObexPeerScript script;
    script.connect_code = 0xC3;
    ObexTestPeer peer(folder.path, "Phone", script);
    IrdaConnector connector(folder.path);
    ASSERT_TRUE(connector.discover());
    EXPECT_FALSE(connector.connect(0));
    os::log().flush();
    // 195 is 0xC3 in decimal: the peer's refusal code is logged where a socket error code would
    // stand. Comparing the whole file also proves there is no second line.
    EXPECT_EQ(log_text(), "\xFF\xFE" + utf16(L"recv WSAGetLastError() 195\n"));
}

TEST_F(IrdaLog, ACancelledOperationLogsNothing) {
    ObexPeerScript script;
    // The peer reads CONNECT and stays silent, so connect is still waiting when cancel comes.
    script.stall_before_answer = true;
    ObexTestPeer peer(folder.path, "Phone", script);
    IrdaConnector connector(folder.path);
    ASSERT_TRUE(connector.discover());
    std::thread worker([&] { EXPECT_FALSE(connector.connect(0)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connector.cancel();
    worker.join();
    EXPECT_TRUE(connector.is_ok());
    os::log().flush();
    // Only the byte order mark is there: the log was started, but no line was written.
    EXPECT_EQ(log_text(), "\xFF\xFE");
}

}  // namespace
