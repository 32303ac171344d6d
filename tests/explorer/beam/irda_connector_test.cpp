/*
 * Checks the OBEX client byte by byte against a scripted peer on a Unix socket: packet layout and
 * sizes, refusals, local failures, the device search and cancelling. The packet builders are
 * static and tested alone; a beam goes through discover, connect and put in that order, because
 * connect takes an index into the devices that discover found. IrdaBeam::start does the search and
 * leaves a peer and a connector for the test, and the parameterised fixtures build on it to run
 * one body over several scripts. Files carry a byte pattern that can be computed again and
 * compared with what the peer recorded.
 */
#include "explorer/beam/irda_connector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/explorer/beam/obex_test_peer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The pattern repeats every 256 bytes while a full chunk is 2022, not a multiple of that, so
// swapped or repeated chunks do not match file_bytes.
std::wstring write_file(const std::string& folder, const std::string& name, size_t size) {
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < size; ++i) {
        out.put(char((i * 7 + 3) & 0xFF));
    }
    return std::wstring(path.begin(), path.end());
}

Bytes file_bytes(size_t size) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) {
        out[i] = uint8_t((i * 7 + 3) & 0xFF);
    }
    return out;
}

TEST(IrdaPackets, ConnectRequestOffers2048) {
    // The length 0x0007 counts the whole packet, and the last two bytes, 0x0800, are the 2048
    // offered.
    EXPECT_EQ(IrdaConnector::connect_request(), (Bytes{0x80, 0x00, 0x07, 0x10, 0x00, 0x08, 0x00}));
}

TEST(IrdaPackets, FiveCharacterNameGivesAHeaderOf15AndAFrontOf26) {
    // The front is 3 bytes of packet header, 3 + 2 * (5 + 1) = 15 of Name with its terminator, 5
    // of file size and 3 of body header, 26 in all. Opcode, packet length and body header stay
    // zero here because they differ from packet to packet. The null argument means no Connection
    // ID.
    const Bytes front = IrdaConnector::put_front(L"a.wav", 0x01020304, nullptr);
    const Bytes expected = {0,   0,    0,   0x01, 0x00, 0x0F, 0x00, 'a',  0x00, '.',  0x00, 'w', 0x00,
                            'a', 0x00, 'v', 0x00, 0x00, 0xC3, 0x01, 0x02, 0x03, 0x04, 0,    0,   0};
    EXPECT_EQ(front, expected);
    EXPECT_EQ(IrdaConnector::chunk_room(2048, front.size()), 2048 - 26);
    // Characters beyond 16 bits go out as surrogate pairs.
    EXPECT_EQ(IrdaConnector::put_front(L"\U0001F600", 0, nullptr).size(), 16u + 4u);
}

// A connector beaming to one scripted peer in a folder of its own.
class IrdaBeam : public ::testing::Test {
  protected:
    void start(ObexPeerScript script) {
        // The new peer binds before the old one is destroyed, so a test that calls start twice
        // must first remove the old socket file.
        peer = std::make_unique<ObexTestPeer>(folder.path, "Phone", script);
        connector = std::make_unique<IrdaConnector>(folder.path);
        ASSERT_TRUE(connector->discover());
        ASSERT_EQ(connector->devices().size(), 1u);
        EXPECT_EQ(connector->devices()[0].name, L"Phone");
        EXPECT_EQ(connector->devices()[0].service_name(), "LSAP-SEL0");
    }
    // Declared first and so destroyed last, after the connector and the peer whose socket lies in
    // it.
    PeerFolder folder;
    std::unique_ptr<ObexTestPeer> peer;
    std::unique_ptr<IrdaConnector> connector;
};

// packet_lengths holds the full length of each expected PUT, front included; CONNECT is not
// listed.
struct PutCase {
    uint16_t peer_max;
    size_t size;
    std::vector<size_t> packet_lengths;
};

class IrdaPutSizes : public IrdaBeam, public ::testing::WithParamInterface<PutCase> {};

TEST_P(IrdaPutSizes, PacketsAreCappedFramedAndCarryTheFile) {
    const PutCase c = GetParam();
    ObexPeerScript script;
    script.max_packet = c.peer_max;
    start(script);
    const std::wstring path = write_file(folder.path, "a.wav", c.size);  // 5 characters: front of 26
    ASSERT_TRUE(connector->connect(0));
    EXPECT_EQ(connector->max_packet(), std::min<uint16_t>(c.peer_max, 2048));
    ASSERT_TRUE(connector->put(path));
    EXPECT_TRUE(connector->is_ok());
    EXPECT_DOUBLE_EQ(connector->get_progress(), 1.0);
    const std::vector<Bytes> packets = peer->packets();
    // The extra packet is CONNECT, recorded at index 0.
    ASSERT_EQ(packets.size(), c.packet_lengths.size() + 1);
    EXPECT_EQ(packets[0], IrdaConnector::connect_request());
    for (size_t k = 0; k < c.packet_lengths.size(); ++k) {
        const Bytes& p = packets[k + 1];
        const bool last = k + 1 == c.packet_lengths.size();
        SCOPED_TRACE(k);
        ASSERT_EQ(p.size(), c.packet_lengths[k]);
        // The final PUT has the top bit set in its opcode and carries its data under 0x49 instead
        // of 0x48.
        EXPECT_EQ(p[0], last ? 0x82 : 0x02);
        EXPECT_EQ(size_t(p[1] << 8 | p[2]), p.size());
        EXPECT_EQ(p[3], 0x01);
        EXPECT_EQ(p[5], 15);  // Name header of a 5-character name, in every packet
        EXPECT_EQ(p[18], 0xC3);
        EXPECT_EQ(uint32_t(p[19] << 24 | p[20] << 16 | p[21] << 8 | p[22]), c.size);
        EXPECT_EQ(p[23], last ? 0x49 : 0x48);
        // The body header's length includes its own 3 bytes: a full 2048-byte packet holds 2022
        // data bytes and states 2025.
        EXPECT_EQ(size_t(p[24] << 8 | p[25]), p.size() - 26 + 3);
    }
    EXPECT_EQ(peer->body(), file_bytes(c.size));
}

// For 5000 bytes at 2048 the chunks are 2022, 2022 and 956, so the last packet is 982 long. A file
// that fills one chunk exactly is sent as a single final packet with no empty one after it, and an
// empty file still sends its front.
INSTANTIATE_TEST_SUITE_P(
    Sizes, IrdaPutSizes,
    ::testing::Values(PutCase{4096, 5000, {2048, 2048, 26 + 5000 - 2 * 2022}},  // 4096 capped to 2048
                      PutCase{512, 1000, {512, 512, 26 + 1000 - 2 * 486}},      // 512 kept
                      PutCase{700, 674, {700}},                                 // exactly one chunk
                      PutCase{2048, 0, {26}}));                                 // empty file

TEST_F(IrdaBeam, ConnectionIdOfThePeerGoesInFrontOfEveryPut) {
    ObexPeerScript script;
    script.send_connection_id = true;
    start(script);
    ASSERT_TRUE(connector->connect(0));
    ASSERT_TRUE(connector->put(write_file(folder.path, "b", 3000)));
    const std::vector<Bytes> packets = peer->packets();
    // With the 5-byte ID and a one-letter name the front is 23 bytes, leaving 2025: 3000 bytes
    // need two PUTs after CONNECT.
    ASSERT_EQ(packets.size(), 3u);
    for (size_t k = 1; k < packets.size(); ++k) {
        EXPECT_EQ(Bytes(packets[k].begin() + 3, packets[k].begin() + 8), (Bytes{0xCB, 0, 0, 0, 0x2A}));
    }
    EXPECT_EQ(packets[1].size(), 2048u);
    EXPECT_EQ(peer->body(), file_bytes(3000));
}

// refuse_put_number counts PUTs from 0; -1 refuses none.
struct RefusalCase {
    const char* what;
    uint8_t connect_code;
    int refuse_put_number;
};

class IrdaRefusals : public IrdaBeam, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(IrdaRefusals, ARefusalIsAFailure) {
    ObexPeerScript script;
    script.connect_code = GetParam().connect_code;
    script.refuse_put_number = GetParam().refuse_put_number;
    start(script);
    const std::wstring path = write_file(folder.path, "c.mp3", 5000);
    const bool connected = connector->connect(0);
    // put is called even after a refused connect; the failure may show in either result, but is_ok
    // must be false in the end.
    const bool sent = connector->put(path);
    EXPECT_FALSE(connected && sent);
    EXPECT_FALSE(connector->is_ok());
}

// 5000 bytes under a 5-character name take three PUTs, so number 2 is the final one.
INSTANTIATE_TEST_SUITE_P(Codes, IrdaRefusals,
                         ::testing::Values(RefusalCase{"connect forbidden", 0xC3, -1},
                                           RefusalCase{"first put refused", 0xA0, 0},
                                           RefusalCase{"final put refused", 0xA0, 2}));

TEST_F(IrdaBeam, AFileThatCannotBeOpenedFailsAndSendsNothing) {
    start({});
    ASSERT_TRUE(connector->connect(0));
    EXPECT_FALSE(connector->put(L"/nonexistent/file.wav"));
    EXPECT_FALSE(connector->is_ok());
    // Only CONNECT arrived: the file is opened before any PUT goes out.
    EXPECT_EQ(peer->packets().size(), 1u);
}

TEST_F(IrdaBeam, ANameLeavingNoRoomForDataFailsInsteadOfLooping) {
    ObexPeerScript script;
    script.max_packet = 255;
    start(script);
    ASSERT_TRUE(connector->connect(0));
    // The Name header takes 3 + 2 * 121 = 245 bytes and the front 256, one more than the packet
    // limit, so no chunk could ever advance through the file.
    EXPECT_FALSE(connector->put(write_file(folder.path, std::string(120, 'n'), 10)));
    EXPECT_FALSE(connector->is_ok());
}

TEST(IrdaDiscovery, NoDeviceTakesTenTriesAndSucceedsEmpty) {
    PeerFolder folder;
    IrdaConnector connector(folder.path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(connector.discover());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1700));  // 9 pauses of 200 ms
    EXPECT_TRUE(connector.devices().empty());
    EXPECT_DOUBLE_EQ(connector.get_progress(), 1.0);
    // An empty search counts as success, but index 0 then names no device, and that is a failure.
    EXPECT_FALSE(connector.connect(0));
    EXPECT_FALSE(connector.is_ok());
}

TEST(IrdaDiscovery, CancelStopsEnumerationQuietly) {
    PeerFolder folder;
    IrdaConnector connector(folder.path);
    bool found = true;
    std::thread worker([&] { found = connector.discover(); });
    // Lands inside the roughly 1.8 s that a search without devices takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    connector.cancel();
    worker.join();
    EXPECT_FALSE(found);
    EXPECT_TRUE(connector.is_ok());  // cancelled, not failed
    // The cancel stays in force: a later search on the same connector fails too.
    EXPECT_FALSE(connector.discover());
}

TEST_F(IrdaBeam, CancelWakesABlockedSendAndABlockedReceive) {
    for (const bool stall_reading : {true, false}) {
        ObexPeerScript script;
        script.stall_before_reading = stall_reading;
        script.stall_before_answer = !stall_reading;
        start(script);
        bool result = true;
        // Either way CONNECT goes out and its answer never comes: connect waits in its receive.
        std::thread worker([&] { result = connector->connect(0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        connector->cancel();
        worker.join();
        EXPECT_FALSE(result);
        EXPECT_FALSE(connector->put(write_file(folder.path, "d", 10)));
        // The next round binds the same name, so both the peer and its socket file must be gone
        // first.
        peer.reset();
        std::filesystem::remove(folder.path + "/Phone");
    }
}

}  // namespace
