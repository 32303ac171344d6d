// End to end against a real OBEX receiver: openobex's obex_tcp listens on port 650 in a network namespace
// of the test's own (unshare -rn: no root, no clash with anything on the machine), is announced in a peer
// folder, and the file it writes must be the file beamed. Skips where obex_tcp or namespaces are missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "device/infrared/infrared_port.h"
#include "explorer/beam/irda_connector.h"
#include "tests/explorer/beam/obex_test_peer.h"

namespace {

bool on_path(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inside the namespace: start obex_tcp, beam to it, compare what it wrote.
void beam_inside_namespace() {
    ASSERT_EQ(std::system("ip link set lo up"), 0);
    PeerFolder peers;
    PeerFolder inbox;
    const std::string file = peers.path + "/../tlx-obex-" + std::to_string(getpid()) + ".bin";
    std::string content(150000, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = char((i * 31 + i / 977) & 0xFF);
    }
    std::ofstream(file, std::ios::binary) << content;
    const pid_t receiver = fork();
    if (receiver == 0) {
        if (chdir(inbox.path.c_str()) != 0) {
            _exit(127);
        }
        freopen("/dev/null", "w", stdout);
        execlp("obex_tcp", "obex_tcp", nullptr);
        _exit(127);
    }
    ASSERT_GT(receiver, 0);
    ASSERT_EQ(device::announce_infrared_tcp_peer(peers.path, "obex_tcp", "127.0.0.1", 650), 0);
    IrdaConnector connector(peers.path);
    ASSERT_TRUE(connector.discover());
    ASSERT_EQ(connector.devices().size(), 1u);
    EXPECT_EQ(connector.devices()[0].service_name(), "LSAP-SEL650");
    bool sent = false;
    for (int attempt = 0; attempt < 50 && !sent; ++attempt) {  // until obex_tcp listens
        IrdaConnector fresh(peers.path);
        sent = fresh.discover() && fresh.connect(0) && fresh.put(std::wstring(file.begin(), file.end()));
        if (!sent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_TRUE(sent);
    const std::string received = inbox.path + "/" + std::filesystem::path(file).filename().string();
    for (int i = 0; i < 100 && read_all(received).size() < content.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(receiver, SIGTERM);
    waitpid(receiver, nullptr, 0);
    EXPECT_TRUE(read_all(received) == content) << "received " << read_all(received).size() << " bytes";
    std::filesystem::remove(file);
}

TEST(ObexTcpPeer, ABeamedFileArrivesIdentical) {
    if (std::getenv("TLX_INSIDE_NET_NAMESPACE") != nullptr) {
        beam_inside_namespace();
        return;
    }
    if (!on_path("obex_tcp") || !on_path("unshare") || !on_path("ip")) {
        GTEST_SKIP() << "obex_tcp (openobex-apps), unshare or ip missing";
    }
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no network namespaces here";
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "TLX_INSIDE_NET_NAMESPACE=1 unshare -rn '" + self +
                                "' --gtest_filter=ObexTcpPeer.ABeamedFileArrivesIdentical >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
