// The client against an independent OBEX server: libopenobex on the Unix-socket transport of the port,
// with its receive MTU at 512 and 700 (the packets must fit and the file arrive whole) and with every PUT
// refused as Forbidden (0xC3), which must be a failed beam. Built only where libopenobex2-dev is present.
#include <gtest/gtest.h>

#ifdef TLX_HAVE_OPENOBEX
#include <openobex/obex.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "explorer/beam/irda_connector.h"
#include "tests/explorer/beam/obex_test_peer.h"

// libopenobex keeps 16 bytes of its own, allocated inside the library while it receives a PUT, past
// OBEX_Cleanup; that is the outside peer's leak, not ours, so the leak check leaves that library out.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libopenobex.so\n";
}

namespace {

struct OpenObexServer {
    uint16_t mtu = 512;
    bool refuse_puts = false;
    std::string body;
    std::string name;
    bool put_done = false;
    bool link_lost = false;
};

void on_event(obex_t* handle, obex_object_t* object, int, int event, int command, int) {
    auto* server = static_cast<OpenObexServer*>(OBEX_GetUserData(handle));
    switch (event) {
        case OBEX_EV_REQHINT:
            if (command == OBEX_CMD_PUT && server->refuse_puts) {
                OBEX_ObjectSetRsp(object, OBEX_RSP_FORBIDDEN, OBEX_RSP_FORBIDDEN);
            } else {
                OBEX_ObjectSetRsp(object, OBEX_RSP_CONTINUE, OBEX_RSP_SUCCESS);
            }
            break;
        case OBEX_EV_REQ:
            if (command == OBEX_CMD_PUT) {
                uint8_t id = 0;
                obex_headerdata_t value;
                uint32_t size = 0;
                while (OBEX_ObjectGetNextHeader(handle, object, &id, &value, &size)) {
                    if (id == OBEX_HDR_BODY) {
                        server->body.append(reinterpret_cast<const char*>(value.bs), size);
                    } else if (id == OBEX_HDR_NAME) {
                        for (uint32_t i = 0; i + 1 < size; i += 2) {
                            if (value.bs[i + 1] != 0) {
                                server->name.push_back(char(value.bs[i + 1]));
                            }
                        }
                    }
                }
            }
            break;
        case OBEX_EV_REQDONE:
            if (command == OBEX_CMD_PUT) {
                server->put_done = true;
            }
            break;
        case OBEX_EV_LINKERR:
        case OBEX_EV_PARSEERR:
            server->link_lost = true;
            break;
        default:
            break;
    }
}

// Accepts one connection on a Unix socket of the peer folder and runs libopenobex on it until the
// client goes away.
class OpenObexPeer {
  public:
    OpenObexPeer(const std::string& folder, OpenObexServer& server) : m_server(server) {
        m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/openobex", folder.c_str());
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        m_thread = std::thread([this] { serve(); });
    }
    ~OpenObexPeer() {
        m_stop.store(true);
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

  private:
    void serve() {
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        obex_t* handle = OBEX_Init(OBEX_TRANS_FD, on_event, 0);
        OBEX_SetUserData(handle, &m_server);
        FdOBEX_TransportSetup(handle, fd, fd, m_server.mtu);
        OBEX_SetTransportMTU(handle, m_server.mtu, m_server.mtu);
        while (!m_stop.load() && !m_server.link_lost && OBEX_HandleInput(handle, 1) >= 0) {
        }
        OBEX_Cleanup(handle);
        ::close(fd);
    }

    OpenObexServer& m_server;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::string make_content(size_t size) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        content[i] = char((i * 17 + i / 251) & 0xFF);
    }
    return content;
}

class OpenObexMtu : public ::testing::TestWithParam<uint16_t> {};

TEST_P(OpenObexMtu, TheFileArrivesWholeInPacketsThatFit) {
    PeerFolder folder;
    OpenObexServer server;
    server.mtu = GetParam();
    const std::string content = make_content(20000);
    const std::string path = folder.path + "/../tlx-openobex-" + std::to_string(getpid()) + ".wav";
    std::ofstream(path, std::ios::binary) << content;
    {
        OpenObexPeer peer(folder.path, server);
        IrdaConnector connector(folder.path);
        ASSERT_TRUE(connector.discover());
        ASSERT_TRUE(connector.connect(0));
        EXPECT_EQ(connector.max_packet(), GetParam());
        EXPECT_TRUE(connector.put(std::wstring(path.begin(), path.end())));
        EXPECT_TRUE(connector.is_ok());
    }
    std::remove(path.c_str());
    EXPECT_TRUE(server.put_done);
    // Every packet repeats the Name header; the server gathers them all.
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(server.name.substr(0, name.size()), name);
    EXPECT_TRUE(server.body == content) << server.body.size() << " bytes arrived";
}

INSTANTIATE_TEST_SUITE_P(Sizes, OpenObexMtu, ::testing::Values(uint16_t(512), uint16_t(700)));

TEST(OpenObexRefusal, AForbiddenPutIsAFailedBeam) {
    PeerFolder folder;
    OpenObexServer server;
    server.refuse_puts = true;
    const std::string path = folder.path + "/../tlx-openobex-refused-" + std::to_string(getpid()) + ".wav";
    std::ofstream(path, std::ios::binary) << make_content(5000);
    OpenObexPeer peer(folder.path, server);
    IrdaConnector connector(folder.path);
    ASSERT_TRUE(connector.discover());
    ASSERT_TRUE(connector.connect(0));
    EXPECT_FALSE(connector.put(std::wstring(path.begin(), path.end())));
    EXPECT_FALSE(connector.is_ok());
    std::remove(path.c_str());
}

}  // namespace
#else
TEST(OpenObexPeer, NeedsLibopenobex) {
    GTEST_SKIP() << "libopenobex2-dev is not installed";
}
#endif
