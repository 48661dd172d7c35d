/*
 * Default platform services built on POSIX calls: a silent audio fallback, a check for a network
 * connection and a UDP socket bound to the loopback address. Failures come back as null, false or
 * an empty optional, not as exceptions.
 */
#include "engine/app/platform.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Owns the descriptor and closes it on destruction; copying is deleted because two copies would
// close it twice.
class PosixDatagramSocket final : public DatagramSocket {
public:
    PosixDatagramSocket(int fd, int port) : _fd(fd), _port(port) {}
    ~PosixDatagramSocket() override { ::close(_fd); }
    PosixDatagramSocket(const PosixDatagramSocket&) = delete;
    PosixDatagramSocket& operator=(const PosixDatagramSocket&) = delete;

    int port() const override { return _port; }

    std::optional<Received> receive(std::span<char> buffer, int timeoutMs) override {
        pollfd p{_fd, POLLIN, 0};
        // A timeout and a poll error both give an empty result. A timeout of 0 returns at once, a
        // negative one waits without limit.
        if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        // MSG_TRUNC: the whole length, so that an oversized datagram is seen as one.
        const ssize_t n = ::recvfrom(_fd, buffer.data(), buffer.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&peer), &peerLen);
        if (n < 0) return std::nullopt;
        const bool loopback =
            peer.sin_family == AF_INET && ntohl(peer.sin_addr.s_addr) >> 24 == 127;
        // The size can exceed the buffer: a 600-byte datagram read into 512 bytes reports 600, so
        // compare it with the buffer's size before reading that far.
        return Received{std::size_t(n), loopback};
    }

private:
    int _fd;
    int _port;
};

}  // namespace

std::unique_ptr<AudioDevice> Platform::openAudio(AudioMixer&, double) {
    Log::info(fmt::format("sound: the {} platform has no audio output; playing silently", name()));
    return nullptr;
}

bool Platform::hasNetworkConnection() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    // Stops at the first interface that is up, running, not loopback and has an IPv4 or IPv6
    // address. This shows a link, not that the internet can be reached.
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // Interfaces without an address are listed with a null pointer here.
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        const unsigned flags = a->ifa_flags;
        up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
             (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

std::unique_ptr<DatagramSocket> Platform::bindLoopbackDatagram(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t len = sizeof addr;
    // The tests run in order and stop at the first failure. For port 0 the system picks a free
    // port, and getsockname puts it into addr for port() to report.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixDatagramSocket>(fd, ntohs(addr.sin_port));
}

}  // namespace engine
