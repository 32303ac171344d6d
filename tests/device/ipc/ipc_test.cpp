#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "device/ipc/named_mutex.h"
#include "device/ipc/remote_windows.h"
#include "device/ipc/runtime_folder.h"
#include "device/ipc/shared_memory.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "tests/support/other_user.h"
#include "tests/support/outside_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using testing_support::TempDir;

void pump_messages() {
    device::Message message;
    while (device::peek_message(message, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
        device::dispatch_message(message);
    }
}

// Starts this test program again as a second process that sends to the class (see RemoteSender
// below), and pumps this thread's messages until it ends, so its sends are answered here. A forked
// child would not do: it would find its copy of this process's windows and send to those. A sender
// still running after `limit` is killed: -2.
int run_sender_process(const std::string& role, const std::string& class_name,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    setenv("TLX_IPC_ROLE", role.c_str(), 1);
    setenv("TLX_IPC_CLASS", class_name.c_str(), 1);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const char* args[] = {self.c_str(), "--gtest_also_run_disabled_tests",
                          "--gtest_filter=RemoteSender.DISABLED_Send", nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(args), environ);
    unsetenv("TLX_IPC_ROLE");
    if (spawned != 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -2;
        }
        pump_messages();
        usleep(2000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

mode_t mode_of(const std::filesystem::path& path) {
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

// A missing folder is made 0700 whatever the umask; the folder around it is not touched.
TEST_F(Ipc, AFreshRuntimeFolderIsMadePrivateUnderAnyUmask) {
    namespace fs = std::filesystem;
    testing_support::ScopedEnv env;
    env.unset("TAMBERLIVOXEN_RUNTIME_DIR");
    const fs::path shared = m_dir.path() / "xdg";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    env.set("XDG_RUNTIME_DIR", shared.string());
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0777}}) {
        const mode_t old_mask = ::umask(mask);
        const device::RuntimeFolder folder = device::find_runtime_folder();
        ::umask(old_mask);
        EXPECT_EQ(folder.path, (shared / "tamberlivoxen").string()) << mask;
        EXPECT_EQ(folder.problem, "") << mask;
        EXPECT_EQ(mode_of(shared / "tamberlivoxen"), 0700u) << mask;
        EXPECT_EQ(mode_of(shared), 0755u) << mask;
        fs::remove(shared / "tamberlivoxen");
    }
}

// An existing folder is used as it stands or refused, never changed: a name that points at a shared
// folder (here one like /tmp, or a runtime folder open to the group) must not make it private. A link is
// refused too, and its target is left alone.
TEST_F(Ipc, AnExistingRuntimeFolderIsCheckedAndNeverChanged) {
    namespace fs = std::filesystem;
    testing_support::ScopedEnv env;
    struct Case {
        const char* what;
        mode_t mode;  // of the folder, or of the link's target
        bool link;
        const char* problem;  // empty: used
    };
    const Case cases[] = {
        {"private", 0700, false, ""},
        {"like /tmp", 01777, false, "others may enter it (mode 1777); it is left as it is"},
        {"open to the group", 0750, false, "others may enter it (mode 0750); it is left as it is"},
        {"readable by all", 0755, false, "others may enter it (mode 0755); it is left as it is"},
        {"not usable by its owner", 0500, false, "its owner may not use it (mode 0500); it is left as it is"},
        {"link to a private folder", 0700, true, "it is a link"},
        {"link to a shared folder", 01777, true, "it is a link"},
    };
    for (const Case& c : cases) {
        const fs::path target = m_dir.path() / "target";
        const fs::path named = c.link ? m_dir.path() / "named" : target;
        fs::create_directory(target);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        if (c.link) {
            fs::create_directory_symlink(target, named);
        }
        env.set("TAMBERLIVOXEN_RUNTIME_DIR", named.string());
        const device::RuntimeFolder folder = device::find_runtime_folder();
        if (*c.problem == '\0') {
            EXPECT_EQ(folder.path, named.string()) << c.what;
            EXPECT_EQ(folder.problem, "") << c.what;
        } else {
            EXPECT_EQ(folder.path, "") << c.what;
            EXPECT_NE(folder.problem.find(named.string() +
                                          " named by TAMBERLIVOXEN_RUNTIME_DIR is refused: " + c.problem),
                      std::string::npos)
                << c.what << ": " << folder.problem;
            device::NamedMutex mutex;  // nothing is made in a refused folder
            EXPECT_FALSE(mutex.open("Lock_D")) << c.what;
        }
        EXPECT_EQ(mode_of(target), c.mode) << c.what;
        EXPECT_TRUE(fs::is_empty(target)) << c.what;
        fs::remove(named);
        fs::remove(target);
    }
}

// The usual folder in $XDG_RUNTIME_DIR, left open by something else, gives way to the private one in the
// cache and stays as it was; the log is told which and why.
TEST_F(Ipc, AnOpenRuntimeFolderGivesWayAndIsLeftAsItIs) {
    namespace fs = std::filesystem;
    testing_support::ScopedEnv env;
    env.unset("TAMBERLIVOXEN_RUNTIME_DIR");
    const fs::path xdg = m_dir.path() / "xdg";
    fs::create_directories(xdg / "tamberlivoxen");
    ASSERT_EQ(::chmod((xdg / "tamberlivoxen").c_str(), 0755), 0);
    env.set("XDG_RUNTIME_DIR", xdg.string());
    env.set("XDG_CACHE_HOME", (m_dir.path() / "cache").string());
    const device::RuntimeFolder folder = device::find_runtime_folder();
    EXPECT_EQ(folder.path, (m_dir.path() / "cache" / "tamberlivoxen-runtime").string());
    EXPECT_EQ(folder.problem, "the runtime folder " + (xdg / "tamberlivoxen").string() +
                                  " cannot be had as a private folder of this user: others may enter it "
                                  "(mode 0755); it is left as it is; using " +
                                  folder.path + " instead");
    EXPECT_EQ(mode_of(xdg / "tamberlivoxen"), 0755u);
    EXPECT_EQ(mode_of(folder.path), 0700u);
}

// Without XDG_RUNTIME_DIR the folder is "tamberlivoxen-<uid>" in the temporary folder, where anyone may
// make it first. Such a folder (another user's, or a link) is refused, and a private folder in the
// user's cache takes its place, so the single-instance check stays on; the refusal is told for the log.
TEST_F(Ipc, AForeignFolderInTheTemporaryFolderGivesWayToAPrivateOne) {
    namespace fs = std::filesystem;
    testing_support::ScopedEnv env;
    env.unset("TAMBERLIVOXEN_RUNTIME_DIR");
    env.unset("XDG_RUNTIME_DIR");
    const fs::path tmp = m_dir.path() / "tmp";
    const fs::path cache = m_dir.path() / "home" / ".cache";
    fs::create_directories(tmp);
    fs::permissions(m_dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    env.set("TMPDIR", tmp.string());
    env.set("XDG_CACHE_HOME", cache.string());
    const fs::path usual = tmp / ("tamberlivoxen-" + std::to_string(getuid()));
    EXPECT_EQ(device::find_runtime_folder().path, usual.string());
    EXPECT_EQ(device::find_runtime_folder().problem, "");
    fs::remove(usual);

    std::vector<std::string> squatters = {"link"};
    if (testing_support::why_no_other_user().empty()) {
        squatters.push_back("other user");
    } else {
        std::cout << "[ SKIPPED  ] the other user's folder: " << testing_support::why_no_other_user() << "\n";
    }
    for (const std::string& squatter : squatters) {
        if (squatter == "link") {
            fs::create_directories(m_dir.path() / "elsewhere");
            fs::create_directory_symlink(m_dir.path() / "elsewhere", usual);
        } else {
            ASSERT_EQ(testing_support::run_as_other_user({"mkdir", "-m", "0777", usual.string()}).exit_code,
                      0);
        }
        const device::RuntimeFolder folder = device::find_runtime_folder();
        EXPECT_EQ(folder.path, (cache / "tamberlivoxen-runtime").string()) << squatter;
        EXPECT_NE(folder.problem.find(usual.string()), std::string::npos) << folder.problem;
        EXPECT_NE(folder.problem.find(folder.path), std::string::npos) << folder.problem;
        struct stat facts {};
        ASSERT_EQ(stat(folder.path.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 0777, 0700u);
        EXPECT_EQ(facts.st_uid, getuid());
        device::NamedMutex mutex;  // the single-instance check works in it
        EXPECT_TRUE(mutex.open("Lock_C")) << squatter;
        EXPECT_TRUE(mutex.try_lock()) << squatter;
        fs::remove(usual);
    }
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
    // A holder that is killed leaves the mutex free for the next process. It says when it holds it.
    int holding[2];
    ASSERT_EQ(pipe(holding), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        device::NamedMutex held;
        const char locked = held.open("Lock_A") && held.lock() ? 1 : 0;
        [[maybe_unused]] const ssize_t written = write(holding[1], &locked, 1);
        for (;;)
            pause();
    }
    close(holding[1]);
    char locked = 0;
    EXPECT_EQ(read(holding[0], &locked, 1), 1);
    close(holding[0]);
    EXPECT_EQ(locked, 1);
    EXPECT_FALSE(mutex.try_lock());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(mutex.try_lock());
    EXPECT_FALSE(mutex.open("a/b"));
}

// A timed wait ends at its time-out while another process holds the lock, and takes the lock soon after
// the holder lets it go.
TEST_F(Ipc, NamedMutexWaitsAtMostItsTimeOut) {
    TLX_REQUIRE_TOOL("flock");
    device::NamedMutex mutex;
    ASSERT_TRUE(mutex.open("Lock_C"));
    const std::string path = device::runtime_folder() + "/Lock_C.lock";
    // The holder lets go when its standard input closes.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        ::close(pipe_fds[1]);
        ::dup2(pipe_fds[0], 0);
        ::execlp("flock", "flock", path.c_str(), "cat", nullptr);
        _exit(127);
    }
    ::close(pipe_fds[0]);
    const auto held = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mutex.try_lock()) {  // until the holder has it
        mutex.unlock();
        ASSERT_LT(std::chrono::steady_clock::now(), held);
        usleep(1000);
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mutex.lock_for(200));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_FALSE(mutex.is_held());
    ::close(pipe_fds[1]);
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(mutex.lock_for(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(mutex.is_held());
    waitpid(holder, nullptr, 0);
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
                     m_all_received.push_back(m_received);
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

    int run_sender(const std::string& role) { return run_sender_process(role, m_class); }

    // Pumps this thread's messages, so the serving thread's sends to the window are answered, until
    // `done` says so or the limit passes; false on the limit.
    template <typename Done>
    static bool pump_until(Done done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            pump_messages();
            usleep(2000);
        }
        return true;
    }

    // A request as a sender puts it on the wire (see the raw role below).
    static std::string copy_data_request(const std::string& payload) {
        const uint32_t header[10] = {
            0x434C5854u, device::WM_COPYDATA, 0, 0, 0, 0, 0, 0, static_cast<uint32_t>(payload.size()), 0};
        return std::string(reinterpret_cast<const char*>(header), sizeof header) + payload;
    }

    // A connection of this process to the class's socket, speaking the wire format by hand.
    int connect_raw() const {
        const std::string path = device::runtime_folder() + "/" + m_class + ".sock";
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "cannot connect to " << path;
            return -1;
        }
        return fd;
    }

    static bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

    static inline int s_count = 0;
    std::string m_class;
    device::WindowId m_window;
    std::string m_received;
    std::vector<std::string> m_all_received;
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

// A peer that sends half a request and then nothing holds up no other sender: the other's hand-over is
// answered long before the half one's five seconds run out.
TEST_F(RemoteWindows, AHalfSentRequestHoldsUpNoOtherSender) {
    const int half = connect_raw();
    ASSERT_GE(half, 0);
    const std::string request = copy_data_request("half");
    ASSERT_EQ(send(half, request.data(), 8, MSG_NOSIGNAL), 8);
    EXPECT_EQ(run_sender("quick"), 0);  // answered within 2 s
    EXPECT_EQ(m_all_received, std::vector<std::string>{"quick"});
    close(half);
}

// A sender that gave up waiting has reported the hand-over as not done: its request, still queued at
// the server, is never acted on afterwards.
TEST_F(RemoteWindows, ARequestWhoseSenderGaveUpIsNotActedOn) {
    const int waiting = connect_raw();
    const int gave_up = connect_raw();
    ASSERT_GE(waiting, 0);
    ASSERT_GE(gave_up, 0);
    for (const auto& [fd, text] : {std::pair{waiting, "waits"}, std::pair{gave_up, "gave up"}}) {
        const std::string request = copy_data_request(text);
        ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
    }
    close(gave_up);
    ASSERT_TRUE(pump_until([&] { return readable(waiting); }, std::chrono::seconds(10)));
    uint32_t reply[4] = {};
    EXPECT_EQ(recv(waiting, reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(reply[0], 1u);  // answered
    close(waiting);
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(m_all_received, std::vector<std::string>{"waits"});
}

// Out of descriptors, the server cannot accept for a while; it tries again later instead of giving up,
// and the peer that waited in the queue meanwhile is answered.
TEST_F(RemoteWindows, TheServerOutlivesRunningOutOfDescriptors) {
    const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    int highest = peer;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
    rlimit low = old_limit;
    low.rlim_cur = static_cast<rlim_t>(highest + 16);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd; (fd = dup(peer)) >= 0;) {
        filler.push_back(fd);
    }
    const std::string path = device::runtime_folder() + "/" + m_class + ".sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const bool connected = connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    usleep(500000);  // the server's accept fails meanwhile: no descriptor left for it
    for (const int fd : filler) {
        close(fd);
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old_limit), 0);
    ASSERT_TRUE(connected);

    const std::string request = copy_data_request("queued");
    ASSERT_EQ(send(peer, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    EXPECT_TRUE(pump_until([&] { return readable(peer); }, std::chrono::seconds(10)));
    uint32_t reply[4] = {};
    EXPECT_EQ(recv(peer, reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(reply[0], 1u);
    close(peer);
    EXPECT_EQ(m_all_received, std::vector<std::string>{"queued"});
    EXPECT_EQ(run_sender("copydata"), 0);
}

// A served socket whose owner accepts nothing (a first instance that hangs before it serves): once its
// listen queue is full, a sender still ends at its time-out instead of waiting in connect for good.
TEST_F(Ipc, ASendToAServerThatAcceptsNothingEndsAtItsTimeOut) {
    const std::string class_name = "Deaf" + std::to_string(getpid());
    const std::string path = device::runtime_folder() + "/" + class_name + ".sock";
    const int deaf = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(deaf, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(deaf, 1), 0);
    std::vector<int> queued;  // fill the queue
    for (int i = 0; i < 64; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const bool in_queue = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        queued.push_back(fd);
        if (!in_queue)
            break;
    }
    EXPECT_EQ(run_sender_process("deaf", class_name, std::chrono::seconds(20)), 0)
        << "-2: the sender was still waiting after 20 s";
    for (const int fd : queued) {
        close(fd);
    }
    close(deaf);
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
    if (role == "quick") {
        const auto r = device::send_copy_data_to_class(cls, 0, "quick", 2000);
        return r.status == RemoteSendStatus::Answered && r.result == 7 ? 0 : 1;
    }
    if (role == "deaf") {
        const auto started = std::chrono::steady_clock::now();
        const auto r = device::send_copy_data_to_class(cls, 0, "x", 300);
        return r.status == RemoteSendStatus::TimedOut &&
                       std::chrono::steady_clock::now() - started < std::chrono::seconds(10)
                   ? 0
                   : 1;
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
