#pragma once
// The built program as a process of its own for end-to-end tests: a program folder in a temporary
// folder (links to the build tree's skins, languages, sounds and help, so the settings file stays
// there), its own documents, registry store and runtime folder, and an environment a test adds to.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace app_testing {

class ProgramHome {
  public:
    ProgramHome() {
        namespace fs = std::filesystem;
        fs::create_directories(app());
        fs::create_directories(documents());
        fs::create_directories(runtime());
        for (const char* name :
             {"skins", "system", "resources", "fun", "help", "icons", "English.lng", "German.lng"}) {
            fs::create_symlink(fs::path(TLX_BINARY_DIR) / name, fs::path(app()) / name);
        }
        ::chmod(runtime().c_str(), 0700);
    }
    std::string app() const { return m_dir.file("app"); }
    std::string documents() const { return m_dir.file("Documents"); }
    std::string runtime() const { return m_dir.file("run"); }
    std::string file(const std::string& name) const { return m_dir.file(name); }

    // The environment of every start; `display` empty: headless.
    std::map<std::string, std::string> environment(const std::string& display) const {
        std::map<std::string, std::string> env{
            {"PATH", "/usr/bin:/bin"},
            {"HOME", m_dir.file("home")},
            {"TAMBERLIVOXEN_HOME", app()},
            {"TAMBERLIVOXEN_DOCUMENTS", documents()},
            {"TAMBERLIVOXEN_REGISTRY", m_dir.file("registry.txt")},
            {"XDG_RUNTIME_DIR", runtime()},
            {"XDG_CONFIG_HOME", m_dir.file("config")},
            {"TAMBERLIVOXEN_SOUND", "memory"},
        };
        if (display.empty()) {
            env["TAMBERLIVOXEN_DISPLAY_BACKEND"] = "memory";
        } else {
            env["DISPLAY"] = display;
        }
        return env;
    }

  private:
    testing_support::TempDir m_dir;
};

// One run of build/tamberlivoxen; killed on destruction when still running.
class ProgramProcess {
  public:
    ProgramProcess(const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
                   const std::string& output_file) {
        m_started = std::chrono::steady_clock::now();
        m_pid = fork();
        if (m_pid == 0) {
            std::vector<std::string> strings;
            for (const auto& [k, v] : env) {
                strings.push_back(k + "=" + v);
            }
            std::vector<char*> envp;
            for (std::string& s : strings) {
                envp.push_back(s.data());
            }
            envp.push_back(nullptr);
            std::string program = std::string(TLX_BINARY_DIR) + "/tamberlivoxen";
            std::vector<std::string> argv_strings{program};
            argv_strings.insert(argv_strings.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& s : argv_strings) {
                argv.push_back(s.data());
            }
            argv.push_back(nullptr);
            const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            ::execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~ProgramProcess() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // The exit code once the process ended within `seconds`; -1 when it still runs.
    int wait_exit(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!m_exited) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_exited = true;
                m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                m_ended = std::chrono::steady_clock::now();
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_exit_code;
    }
    // Asks the program to end as the window manager's close does; then waits.
    int terminate(double seconds) {
        if (!m_exited) {
            ::kill(m_pid, SIGTERM);
        }
        return wait_exit(seconds);
    }
    double run_ms() const { return std::chrono::duration<double, std::milli>(m_ended - m_started).count(); }
    pid_t pid() const { return m_pid; }

  private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_exit_code = -1;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_ended;
};

// ALSA's file plugin as the program's sound card: playback goes to a file, capture reads a FIFO that a
// thread fills with a 1 kHz tone (16-bit, 44.1 kHz stereo) in real time, 200 ms a piece, for up to
// `seconds` (the plugin itself does not keep time).
class ToneSoundCard {
  public:
    ToneSoundCard(const ProgramHome& home, int seconds)
        : m_fifo(home.file("capture.fifo")),
          m_played(home.file("played.raw")),
          m_echo(home.file("echo.raw")),
          m_config(home.file("asound.conf")) {
        ::mkfifo(m_fifo.c_str(), 0600);
        std::ofstream(m_config)
            << "pcm.tlx_out {\n  type file\n  slave.pcm { type null }\n  file \"" << m_played
            << "\"\n  format \"raw\"\n}\n"
            << "pcm.tlx_in {\n  type file\n  slave.pcm { type null }\n  file \"" << m_echo
            << "\"\n  infile \"" << m_fifo << "\"\n  format \"raw\"\n}\n"
            << "pcm.tlx {\n  type asym\n  playback.pcm \"tlx_out\"\n  capture.pcm \"tlx_in\"\n}\n";
        m_writer = std::thread([this, seconds] {
            std::ofstream out(m_fifo, std::ios::binary);
            std::vector<int16_t> piece(44100 / 5 * 2);
            for (int n = 0; n < 5 * seconds && out && m_writing; ++n) {
                for (size_t i = 0; i < piece.size(); ++i) {
                    piece[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 1000.0 * (i / 2) / 44100.0));
                }
                out.write(reinterpret_cast<const char*>(piece.data()),
                          static_cast<std::streamsize>(piece.size() * 2));
                out.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            m_done = true;
        });
    }
    ~ToneSoundCard() { stop(); }
    ToneSoundCard(const ToneSoundCard&) = delete;
    ToneSoundCard& operator=(const ToneSoundCard&) = delete;

    // The program's sound through this card.
    void use_in(std::map<std::string, std::string>& env) const {
        env.erase("TAMBERLIVOXEN_SOUND");
        env["TAMBERLIVOXEN_ALSA_CONFIG"] = m_config;
        env["TAMBERLIVOXEN_ALSA_DEVICE"] = "tlx";
    }
    const std::string& played() const { return m_played; }
    // What capture read so far.
    const std::string& echo() const { return m_echo; }
    // Ends the tone. The writer may wait in a write the program no longer reads, or for a reader that
    // never came: the FIFO is drained here until it has ended.
    void stop() {
        m_writing = false;
        if (!m_writer.joinable()) {
            return;
        }
        const int fd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);
        char sink[4096];
        while (!m_done) {
            while (fd >= 0 && ::read(fd, sink, sizeof sink) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_writer.join();
        if (fd >= 0) {
            ::close(fd);
        }
    }

  private:
    std::string m_fifo;
    std::string m_played;
    std::string m_echo;
    std::string m_config;
    std::atomic<bool> m_writing{true};
    std::atomic<bool> m_done{false};
    std::thread m_writer;
};

// A file's bytes, empty when it cannot be read; its size, 0 when it is not there.
inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline size_t file_size(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
}

// A mono 8 kHz WAV of a tone, `frames` long, written by python3's wave module.
inline bool write_tone_wav(const std::string& path, int frames) {
    return testing_support::run_tool(
               {"python3", "-c",
                "import wave,math,struct,sys\n"
                "w=wave.open(sys.argv[1],'wb');w.setnchannels(1);w.setsampwidth(2);w.setframerate(8000)\n"
                "w.writeframes(b''.join(struct.pack('<h',int(8000*math.sin(i/3))) for i in "
                "range(int(sys.argv[2]))))\n"
                "w.close()",
                path, std::to_string(frames)})
               .exit_code == 0;
}

// Polls `ready` every 20 ms for up to `seconds`.
template <typename Ready>
bool wait_until(double seconds, Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

}  // namespace app_testing
