#include "runtime/net/datagram_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zuk::net {

namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

}  // namespace

bool DatagramSocket::Bind(uint32_t address, uint16_t port) {
    Close();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a = MakeAddress(address, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof(a);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    port_ = ntohs(a.sin_port);
    return true;
}

bool DatagramSocket::SendTo(uint32_t address, uint16_t port, const void* data, size_t length) {
    if (fd_ < 0) return false;
    sockaddr_in a = MakeAddress(address, port);
    ssize_t sent;
    do {
        sent = ::sendto(fd_, data, length, 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    } while (sent < 0 && errno == EINTR);
    return sent >= 0 && static_cast<size_t>(sent) == length;
}

long DatagramSocket::Receive(void* buffer, size_t capacity, uint32_t* fromAddress, uint16_t* fromPort) {
    if (fd_ < 0) return -1;
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    ssize_t got;
    do {
        got = ::recvfrom(fd_, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&a), &length);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    if (fromAddress) *fromAddress = ntohl(a.sin_addr.s_addr);
    if (fromPort) *fromPort = ntohs(a.sin_port);
    return static_cast<long>(got);
}

bool DatagramSocket::WaitReadable(int milliseconds) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, milliseconds);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & POLLIN);
}

void DatagramSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

}  // namespace zuk::net
