// Brings an OBEX peer into infrared range and beams files to one, from the command line:
//   ir-beam [--folder DIR] announce NAME HOST PORT   announce a TCP peer on loopback (e.g. obex_tcp's 650)
//   ir-beam [--folder DIR] send FILE [NAME]           beam FILE to the device NAME (default: the first)
// DIR is the peer folder (default: "infrared" in the runtime folder). send prints the rate and exits 0
// only when the peer accepted the whole file.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/infrared/infrared_port.h"
#include "explorer/beam/irda_connector.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: ir-beam [--folder DIR] announce NAME HOST PORT\n"
                 "       ir-beam [--folder DIR] send FILE [NAME]\n");
    return 2;
}

int send(const std::string& folder, const std::string& file, const std::string& name) {
    IrdaConnector connector(folder);
    if (!connector.discover() || connector.devices().empty()) {
        std::fprintf(stderr, "ir-beam: no device in range\n");
        return 1;
    }
    int index = 0;
    if (!name.empty()) {
        index = -1;
        for (size_t i = 0; i < connector.devices().size(); ++i) {
            if (connector.devices()[i].name == device::decode_ansi(name)) {
                index = int(i);
            }
        }
        if (index < 0) {
            std::fprintf(stderr, "ir-beam: no device named %s\n", name.c_str());
            return 1;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const bool sent = connector.connect(index) && connector.put(device::decode_ansi(file));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!sent) {
        std::fprintf(stderr, "ir-beam: the beam failed (details in the log)\n");
        return 1;
    }
    FILE* f = std::fopen(file.c_str(), "rb");
    long size = 0;
    if (f != nullptr) {
        std::fseek(f, 0, SEEK_END);
        size = std::ftell(f);
        std::fclose(f);
    }
    std::printf("sent %ld bytes in %.3f s: %.1f MB/s\n", size, seconds,
                seconds > 0 ? size / seconds / 1e6 : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string folder;
    if (args.size() >= 2 && args[0] == "--folder") {
        folder = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (folder.empty()) {
        folder = device::infrared_peer_folder();
    }
    if (args.size() == 4 && args[0] == "announce") {
        const int error =
            device::announce_infrared_tcp_peer(folder, args[1], args[2], std::atoi(args[3].c_str()));
        if (error != 0) {
            std::fprintf(stderr, "ir-beam: cannot announce %s: %s\n", args[1].c_str(), std::strerror(error));
            return 1;
        }
        return 0;
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == "send") {
        return send(folder, args[1], args.size() == 3 ? args[2] : std::string());
    }
    return usage();
}
