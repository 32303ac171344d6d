/*
 * Checks an infrared socket whose devices in range are the entries of a folder: a Unix socket, or
 * a text file naming a loopback TCP port. The fixture makes a temporary folder and puts listeners
 * into it. A port is opened and enumerates the folder, and the device ids found there serve for
 * service queries and for connecting, after which bytes can be sent and received. Calls report 0
 * or an errno value. The later tests block a call in a worker thread and end it with cancel, or
 * let its time-out run out.
 */
#include "device/infrared/infrared_port.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// A peer folder of the test's own, with helpers to bring Unix and TCP listeners into range.
class InfraredPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tlx-ir-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        for (int fd : listeners) {
            ::close(fd);
        }
        // Closing a Unix listener leaves its socket file behind; removing the folder clears those
        // files along with the text entries.
        std::filesystem::remove_all(folder);
    }
    // Binding creates the socket file, and its file name is the name the peer is found under. The
    // fixture keeps the descriptor and closes it, so callers must not.
    int unix_listener(const std::string& name) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder + "/" + name;
        // sun_path has a fixed size and snprintf would silently cut a longer path; the short
        // folder name leaves room for the test's peer names.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd, 4), 0);
        listeners.push_back(fd);
        return fd;
    }
    int tcp_listener(int& port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, so the system picks a free one; getsockname then
        // reads it back for the caller.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd, 4), 0);
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        listeners.push_back(fd);
        return fd;
    }
    std::string folder;
    std::vector<int> listeners;
};

TEST_F(InfraredPortTest, NoFolderOrEmptyFolderMeansNoDeviceInRange) {
    device::InfraredSocket port(folder + "/missing");
    ASSERT_EQ(port.open(), 0);
    // The list starts with a leftover entry to show that enumerate replaces its contents. A
    // missing folder counts as nobody in range, not as an error.
    std::vector<device::InfraredDevice> found = {{7, "stale"}};
    EXPECT_EQ(port.enumerate(found), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(InfraredPortTest, EnumeratesUnixAndLoopbackPeersSortedWithTheirSelectors) {
    unix_listener("Zeta phone");
    int port_number = 0;
    tcp_listener(port_number);
    ASSERT_EQ(device::announce_infrared_tcp_peer(folder, "Alpha laptop", "127.0.0.1", port_number), 0);
    // An address off loopback is refused when announced, so "Remote" never becomes a third kind of
    // entry to skip.
    ASSERT_EQ(device::announce_infrared_tcp_peer(folder, "Remote", "192.168.1.4", 650), EINVAL);
    std::ofstream(folder + "/Broken") << "tcp 10.0.0.1:650\n";  // off loopback: not in range
    // Written by hand to get a name over the limit into the folder. It is listed under its first
    // 22 bytes and sorts before "Alpha laptop" because a space comes before "l".
    std::ofstream(folder + "/A name far longer than twenty-two bytes") << "tcp 127.0.0.1:" << port_number;

    device::InfraredSocket port(folder);
    ASSERT_EQ(port.open(), 0);
    std::vector<device::InfraredDevice> found;
    ASSERT_EQ(port.enumerate(found), 0);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "A name far longer than");  // 22 bytes
    EXPECT_EQ(found[1].name, "Alpha laptop");
    EXPECT_EQ(found[2].name, "Zeta phone");
    int32_t selector = -1;
    // The selector is what connect needs next: the port number for a TCP peer, 0 for a Unix one.
    // An unknown service on a known device gives ENOENT, an unknown device ENODEV.
    EXPECT_EQ(port.ias_query(found[1].device_id, "OBEX", "IrDA:TinyTP:LsapSel", selector), 0);
    EXPECT_EQ(selector, port_number);
    EXPECT_EQ(port.ias_query(found[2].device_id, "OBEX", "IrDA:TinyTP:LsapSel", selector), 0);
    EXPECT_EQ(selector, 0);
    EXPECT_EQ(port.ias_query(found[2].device_id, "IrDA:IrCOMM", "Parameters", selector), ENOENT);
    EXPECT_EQ(port.ias_query(99, "OBEX", "IrDA:TinyTP:LsapSel", selector), ENODEV);

    // Nobody accepts these connections; it is enough that they fit in the listeners' queues. The
    // second connect uses the same port object without reopening it.
    EXPECT_EQ(port.connect(found[1].device_id, port_number), 0);
    EXPECT_EQ(port.connect(found[2].device_id, 0), 0);
}

TEST_F(InfraredPortTest, ExchangesBytesAndAPeerThatHangsUpIsAnErrorNotSigpipe) {
    const int listener = unix_listener("peer");
    device::InfraredSocket port(folder);
    ASSERT_EQ(port.open(), 0);
    std::vector<device::InfraredDevice> found;
    ASSERT_EQ(port.enumerate(found), 0);
    ASSERT_EQ(port.connect(found.at(0).device_id, 0), 0);
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(port.send_all("ping", 4), 0);
    char got[4] = {};
    ASSERT_EQ(read(peer, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "ping");
    ASSERT_EQ(write(peer, "pong", 4), 4);
    char back[4] = {};
    EXPECT_EQ(port.recv_exact(back, 4), 0);
    EXPECT_EQ(std::string(back, 4), "pong");

    ::close(peer);
    // Sending up to 8 MiB makes sure the hang-up is noticed even if a first send still succeeds. A
    // SIGPIPE would end the whole test program here instead of returning an error.
    std::vector<char> big(1 << 20, 'x');
    int error = 0;
    for (int i = 0; i < 8 && error == 0; ++i) {
        error = port.send_all(big.data(), big.size());
    }
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
    // The stream has ended before the 4 bytes arrived, which is reported as a reset connection and
    // not as a short read.
    EXPECT_EQ(port.recv_exact(back, 4), ECONNRESET);
}

TEST_F(InfraredPortTest, CancelWakesABlockedSendAndABlockedReceive) {
    const int listener = unix_listener("sleepy");
    for (const bool blocked_in_send : {true, false}) {
        // Each round needs its own port, because a cancelled one refuses further work.
        device::InfraredSocket port(folder);
        ASSERT_EQ(port.open(), 0);
        std::vector<device::InfraredDevice> found;
        ASSERT_EQ(port.enumerate(found), 0);
        ASSERT_EQ(port.connect(found.at(0).device_id, 0), 0);
        const int peer = accept(listener, nullptr, nullptr);  // connected, never reads nor writes
        int error = 0;
        std::thread worker([&] {
            if (blocked_in_send) {
                // 64 MiB is more than the socket buffers hold, so with a peer that never reads the
                // send has to block.
                std::vector<char> big(64 << 20, 'x');
                error = port.send_all(big.data(), big.size(), 60000);
            } else {
                char byte = 0;
                error = port.recv_exact(&byte, 1, 60000);
            }
        });
        // Gives the worker time to get into the blocking call; otherwise the test could cover just
        // a call begun after the cancel.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto start = std::chrono::steady_clock::now();
        port.cancel();
        worker.join();
        // The bound lies far below the time-out of 60000 given to the worker's calls, so a pass
        // means that the cancel ended the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(error, ECANCELED);
        ::close(peer);
    }
}

TEST_F(InfraredPortTest, NothingConnectsOnceCancelledAndTimeoutsEndWaits) {
    const int listener = unix_listener("peer");
    device::InfraredSocket port(folder);
    ASSERT_EQ(port.open(), 0);
    std::vector<device::InfraredDevice> found;
    ASSERT_EQ(port.enumerate(found), 0);
    ASSERT_EQ(port.connect(found.at(0).device_id, 0), 0);
    const int peer = accept(listener, nullptr, nullptr);
    char byte = 0;
    // Running into the time-out leaves the port uncancelled; the ECANCELED results below come from
    // the cancel that follows.
    EXPECT_EQ(port.recv_exact(&byte, 1, 50), ETIMEDOUT);
    port.cancel();
    EXPECT_EQ(port.connect(found.at(0).device_id, 0), ECANCELED);
    // The peer's end is still open here, so the error stems from the cancel and not from a lost
    // connection.
    EXPECT_EQ(port.send_all("x", 1), ECANCELED);
    ::close(peer);
}

TEST_F(InfraredPortTest, AConnectWaitingOnAFullBacklogTimesOutOrIsCancelled) {
    const int listener = unix_listener("busy");
    // Listening again on the same socket shortens its queue from 4, so the few connections below
    // are enough to fill it.
    listen(listener, 0);
    // Fill the backlog with connections nobody accepts.
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect to a full queue would otherwise hold up the test itself.
        // The results are ignored: some attempts are meant to fail.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/busy", folder.c_str());
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        waiting.push_back(fd);
    }
    device::InfraredSocket port(folder);
    ASSERT_EQ(port.open(), 0);
    std::vector<device::InfraredDevice> found;
    ASSERT_EQ(port.enumerate(found), 0);
    // The timed-out attempt leaves the port usable, so the same object can wait again in the
    // worker below.
    EXPECT_EQ(port.connect(found.at(0).device_id, 0, 100), ETIMEDOUT);

    int error = 0;
    std::thread worker([&] { error = port.connect(found.at(0).device_id, 0, 60000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    port.cancel();
    worker.join();
    EXPECT_EQ(error, ECANCELED);
    for (int fd : waiting) {
        ::close(fd);
    }
}

}  // namespace
