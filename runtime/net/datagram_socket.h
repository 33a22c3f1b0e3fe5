// The runtime's datagram sockets: real, non-blocking host UDP sockets over
// IPv4. Addresses and ports are in host byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuk::net {

inline constexpr uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1

class DatagramSocket {
public:
    DatagramSocket() = default;
    ~DatagramSocket() { Close(); }
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // Opens a non-blocking socket bound to `address`:`port` (port 0: the
    // kernel chooses); false when the host refuses.
    bool Bind(uint32_t address, uint16_t port);
    bool IsOpen() const { return fd_ >= 0; }
    // The bound port.
    uint16_t port() const { return port_; }
    // Sends one datagram; true when the host took all of it.
    bool SendTo(uint32_t address, uint16_t port, const void* data, size_t length);
    // Receives one waiting datagram into `buffer` (longer ones are cut to
    // `capacity`): its length, or -1 when none is waiting.
    long Receive(void* buffer, size_t capacity, uint32_t* fromAddress, uint16_t* fromPort);
    // Waits up to `milliseconds` for a datagram to be readable.
    bool WaitReadable(int milliseconds);
    void Close();

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

}  // namespace zuk::net
