#pragma once
// Sends one file to another device over infrared: finds the devices in range, asks each for the selector
// of its OBEX service, connects to the chosen one, opens an OBEX connection and pushes the file with OBEX
// PUT. The beam form owns it; discover, connect and put run on the form's worker, while the UI thread reads
// the progress and may cancel. Failures show only in the ok flag, the progress and the log.
//
// The packets are the classic IrOBEX ones: a 7-byte CONNECT offering 2048 bytes, then PUT packets that
// each repeat the Name and Length headers in front of the body, every one answered before the next goes.
// Every answer is read whole (3 bytes, then the rest its length gives) and its code checked: a non-final
// PUT wants Continue (0x90), the final one and CONNECT want Success (0xA0); anything else fails the beam.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/infrared/infrared_port.h"
#include "foundation/critical_section.h"

struct IrdaDevice {
    uint32_t device_id = 0;
    int32_t selector = 0;
    std::wstring name;
    // The address's service name, "LSAP-SEL" and the selector.
    std::string service_name() const { return "LSAP-SEL" + std::to_string(selector); }
};

class IrdaConnector {
  public:
    static constexpr uint16_t default_max_packet = 2048;
    static constexpr int enumeration_tries = 10;
    static constexpr int enumeration_pause_ms = 200;
    static constexpr int connect_attempts = 10;

    // peer_folder empty: the port's own peer folder.
    explicit IrdaConnector(std::string peer_folder = {});
    ~IrdaConnector();
    IrdaConnector(const IrdaConnector&) = delete;
    IrdaConnector& operator=(const IrdaConnector&) = delete;

    bool discover();
    bool connect(int device_index);
    bool put(const std::wstring& path);
    void cancel();

    double get_progress();
    bool is_ok() const { return m_ok.load(); }
    const std::vector<IrdaDevice>& devices() const { return m_devices; }
    uint16_t max_packet() const { return m_max_packet; }

    // The 7-byte CONNECT request.
    static std::vector<uint8_t> connect_request();
    // The fixed front of every PUT packet (opcode and length left 0): an optional Connection ID, Name,
    // Length, and the body header's id and length left 0. Empty when the name is too long for a header.
    static std::vector<uint8_t> put_front(const std::wstring& name, uint32_t size,
                                          const uint8_t* connection_id);
    // File bytes one packet of max_packet carries after the given front; below 1 means none fit.
    static int chunk_room(uint16_t max_packet, size_t front_size) {
        return int(max_packet) - int(front_size);
    }

  private:
    bool fail(const wchar_t* text, int code);
    bool read_response(uint8_t& code, std::vector<uint8_t>& rest, const wchar_t* text);
    void set_progress(double value);
    bool is_cancelled() const { return m_cancelled.load(); }

    std::atomic<bool> m_ok{true};
    std::atomic<bool> m_cancelled{false};
    double m_progress = 0.0;
    std::string m_peer_folder;
    std::unique_ptr<device::InfraredSocket> m_socket;
    std::vector<IrdaDevice> m_devices;
    uint16_t m_max_packet = default_max_packet;
    bool m_has_connection_id = false;
    uint8_t m_connection_id[4] = {};
    liba::CriticalSection m_lock;
};
