#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "device/ipc/named_mutex.h"
#include "device/ipc/remote_windows.h"
#include "device/ipc/runtime_folder.h"
#include "device/ipc/shared_memory.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using testing_support::TempDir;

class Ipc : public ::testing::Test {
  protected:
    void SetUp() override { setenv("TAMBERLIVOXEN_RUNTIME_DIR", (m_dir.path() / "run").c_str(), 1); }
    void TearDown() override { unsetenv("TAMBERLIVOXEN_RUNTIME_DIR"); }

    // Runs `body` in a forked child and returns its exit code.
    template <typename Body>
    static int in_child(Body body) {
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir m_dir;
};

TEST_F(Ipc, RuntimeFolderIsPrivate) {
    const std::string folder = device::runtime_folder();
    ASSERT_FALSE(folder.empty());
    struct stat facts {};
    ASSERT_EQ(stat(folder.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);
}

TEST_F(Ipc, NamedMutexExcludesOtherProcessesAndDiesWithItsHolder) {
    device::NamedMutex mutex;
    ASSERT_TRUE(mutex.open("Lock_A"));
    ASSERT_TRUE(mutex.lock());
    EXPECT_EQ(in_child([] {
                  device::NamedMutex other;
                  return other.open("Lock_A") && !other.try_lock() ? 0 : 1;
              }),
              0);
    mutex.unlock();
    EXPECT_EQ(in_child([] {
                  device::NamedMutex other;
                  return other.open("Lock_A") && other.try_lock() ? 0 : 1;
              }),
              0);
    // A holder that is killed leaves the mutex free for the next process.
    const pid_t holder = fork();
    if (holder == 0) {
        device::NamedMutex held;
        held.open("Lock_A");
        held.lock();
        for (;;)
            pause();
    }
    usleep(100000);
    EXPECT_FALSE(mutex.try_lock());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(mutex.try_lock());
    EXPECT_FALSE(mutex.open("a/b"));
}

TEST_F(Ipc, NamedMutexAgreesWithFlockTool) {
    TLX_REQUIRE_TOOL("flock");
    device::NamedMutex mutex;
    ASSERT_TRUE(mutex.open("Lock_B"));
    const std::string path = device::runtime_folder() + "/Lock_B.lock";
    ASSERT_TRUE(mutex.lock());
    EXPECT_NE(testing_support::run_tool({"flock", "-n", path, "true"}).exit_code, 0);
    mutex.unlock();
    EXPECT_EQ(testing_support::run_tool({"flock", "-n", path, "true"}).exit_code, 0);
}

// A served window class in this process, reached from forked children as a second process would.
class RemoteWindows : public Ipc {
  protected:
    void SetUp() override {
        Ipc::SetUp();
        m_class = "RemoteTest" + std::to_string(getpid()) + "_" + std::to_string(++s_count);
        device::register_class(
            {m_class, [this](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
                 if (m == device::WM_COPYDATA) {
                     const auto* copy = reinterpret_cast<const device::CopyData*>(lp);
                     m_received.assign(static_cast<const char*>(copy->bytes), copy->size);
                     m_data = copy->data;
                     return device::LResult(7);
                 }
                 if (m == device::WM_USER + 1)
                     return static_cast<device::LResult>(wp * 10 + lp);
                 return device::default_window_proc(w, m, wp, lp);
             }});
        device::CreateParams params;
        params.class_name = m_class;
        params.style = device::WS_POPUP;
        m_window = device::create_window(params);
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(device::serve_window_class(m_class));
    }
    void TearDown() override {
        device::stop_serving_window_class(m_class);
        device::destroy_window(m_window);
        Ipc::TearDown();
    }

    // Starts this test program again as a second process that sends to the class (see RemoteSender
    // below), and pumps this thread's messages until it ends, so its sends are answered here. A forked
    // child would not do: it would find its copy of this process's windows and send to those.
    int run_sender(const std::string& role) {
        setenv("TLX_IPC_ROLE", role.c_str(), 1);
        setenv("TLX_IPC_CLASS", m_class.c_str(), 1);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const char* args[] = {self.c_str(), "--gtest_also_run_disabled_tests",
                              "--gtest_filter=RemoteSender.DISABLED_Send", nullptr};
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(args), environ);
        unsetenv("TLX_IPC_ROLE");
        if (spawned != 0)
            return -1;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            device::Message message;
            while (device::peek_message(message, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
                device::dispatch_message(message);
            }
            usleep(2000);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static inline int s_count = 0;
    std::string m_class;
    device::WindowId m_window;
    std::string m_received;
    uintptr_t m_data = 99;
};

TEST_F(RemoteWindows, CopyDataAndUserMessagesReachTheWindowsThread) {
    EXPECT_EQ(run_sender("copydata"), 0);
    EXPECT_EQ(m_received, std::string("h\0i\0", 4));
    EXPECT_EQ(m_data, 0u);
    EXPECT_EQ(run_sender("user"), 0);
    // System messages that carry pointers never cross.
    EXPECT_EQ(device::send_message_to_class(m_class, device::WM_PAINT, 0, 0, 100).status,
              device::RemoteSendStatus::NotFound);
}

TEST_F(RemoteWindows, OversizedPayloadsAndForeignRequestsAreRefused) {
    EXPECT_EQ(
        device::send_copy_data_to_class(m_class, 0, std::string(device::kMaxRemoteMessageBytes + 1, 'x'), 100)
            .status,
        device::RemoteSendStatus::NotFound);
    // A peer that claims a huge payload, or speaks nonsense, is answered "refused" and nothing arrives.
    EXPECT_EQ(run_sender("raw"), 0);
    EXPECT_TRUE(m_received.empty());
}

TEST_F(RemoteWindows, OtherUsersCannotReachTheWindows) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    EXPECT_EQ(run_sender("foreign"), 0);
    EXPECT_TRUE(m_received.empty());
}

TEST_F(RemoteWindows, AStoppedClassIsNotFound) {
    device::stop_serving_window_class(m_class);
    EXPECT_EQ(run_sender("stopped"), 0);
    EXPECT_TRUE(m_received.empty());
}

// The second process of the tests above: exit code 0 when the send went as its role expects.
int send_as(const std::string& role, const std::string& cls) {
    using device::RemoteSendStatus;
    if (role == "copydata") {
        const auto r = device::send_copy_data_to_class(cls, 0, std::string("h\0i\0", 4), 5000);
        return r.status == RemoteSendStatus::Answered && r.result == 7 ? 0 : 1;
    }
    if (role == "user") {
        const auto r = device::send_message_to_class(cls, device::WM_USER + 1, 4, 2, 5000);
        return r.status == RemoteSendStatus::Answered && r.result == 42 ? 0 : 1;
    }
    if (role == "stopped") {
        return device::send_copy_data_to_class(cls, 0, "x", 1000).status == RemoteSendStatus::NotFound ? 0
                                                                                                       : 1;
    }
    if (role == "foreign") {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 2;
        return device::send_copy_data_to_class(cls, 0, "x", 1000).status == RemoteSendStatus::NotFound ? 0
                                                                                                       : 1;
    }
    if (role == "raw") {
        const std::string path = device::runtime_folder() + "/" + cls + ".sock";
        int answered_refused = 0;
        for (uint32_t size : {0xFFFFFFF0u, 16u}) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, path.c_str());
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return 2;
            const uint32_t magic = size == 16u ? 0xDEADBEEFu : 0x434C5854u;
            uint32_t header[10] = {magic, 0x4A, 0, 0, 0, 0, 0, 0, size, 0};
            send(fd, header, sizeof header, MSG_NOSIGNAL);
            uint32_t reply[4] = {};
            if (recv(fd, reply, sizeof reply, MSG_WAITALL) == sizeof reply && reply[0] == 3)
                ++answered_refused;
            close(fd);
        }
        return answered_refused == 2 ? 0 : 1;
    }
    return 3;
}

TEST(RemoteSender, DISABLED_Send) {
    _exit(send_as(std::getenv("TLX_IPC_ROLE"), std::getenv("TLX_IPC_CLASS")));
}

TEST_F(Ipc, SharedMemoryIsSharedBetweenProcesses) {
    const std::string name = "status-" + std::to_string(getpid());
    device::SharedMemory memory;
    ASSERT_TRUE(memory.open(name, 1028));
    auto* bytes = static_cast<unsigned char*>(memory.data());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1027], 0);
    EXPECT_EQ(in_child([name] {
                  device::SharedMemory other;
                  if (!other.open(name, 1028))
                      return 1;
                  static_cast<unsigned char*>(other.data())[10] = 0xAB;
                  return 0;
              }),
              0);
    EXPECT_EQ(bytes[10], 0xAB);
    memory.close();
    EXPECT_TRUE(device::remove_shared_memory(name));
    EXPECT_FALSE(memory.open("a/b", 10));
}

}  // namespace
