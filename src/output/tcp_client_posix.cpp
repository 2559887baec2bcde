// The socket calls of TcpClient on Unix: BSD sockets.

#include "output/tcp_client_native.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace tcp_native {
namespace {

Result failure_of(int code)
{
    switch (code) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
        return {Outcome::WouldBlock, code};
    case ECONNREFUSED:
        return {Outcome::Refused, code};
    case EPIPE:
    case ECONNRESET:
        return {Outcome::PeerClosed, code};
    default:
        return {Outcome::Failed, code};
    }
}

// A connection attempt that fails with EINVAL met a closed port on some
// systems: it is a refusal.
Result connect_failure_of(int code) { return code == EINVAL ? Result{Outcome::Refused, ECONNREFUSED} : failure_of(code); }

} // namespace

bool start_up(std::string &) { return true; }

bool resolve(const std::string &host, std::uint16_t port, bool numeric_only, std::vector<Endpoint> &endpoints)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            continue;
        const auto *bytes = reinterpret_cast<const unsigned char *>(entry->ai_addr);
        endpoints.push_back({entry->ai_family, std::vector<unsigned char>(bytes, bytes + entry->ai_addrlen)});
    }
    ::freeaddrinfo(found);
    return !endpoints.empty();
}

Socket start_connect(const Endpoint &endpoint, Result &result)
{
#if defined(SOCK_NONBLOCK) && defined(SOCK_CLOEXEC)
    const int fd = ::socket(endpoint.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
#else
    const int fd = ::socket(endpoint.family, SOCK_STREAM, IPPROTO_TCP);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
#endif
    if (fd < 0) {
        result = failure_of(errno);
        return NO_SOCKET;
    }
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    const auto *address = reinterpret_cast<const sockaddr *>(endpoint.address.data());
    int connected = 0;
    do
        connected = ::connect(fd, address, socklen_t(endpoint.address.size()));
    while (connected != 0 && errno == EINTR);
    if (connected != 0 && errno != EINPROGRESS) {
        result = connect_failure_of(errno);
        ::close(fd);
        return NO_SOCKET;
    }
    result = {};
    return fd;
}

Result connect_result(Socket socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(int(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    return error == 0 ? Result{} : connect_failure_of(error);
}

std::int64_t send_some(Socket socket, const char *data, std::int64_t size, Result &result)
{
#if defined(MSG_NOSIGNAL)
    const int flags = MSG_NOSIGNAL; // a closed connection is an error, not a SIGPIPE
#else
    const int flags = 0;
#endif
    ssize_t sent = 0;
    do
        sent = ::send(int(socket), data, size_t(size), flags);
    while (sent < 0 && errno == EINTR);
    if (sent >= 0) {
        result = {};
        return sent;
    }
    result = failure_of(errno);
    return result.outcome == Outcome::WouldBlock ? 0 : -1;
}

std::int64_t receive_some(Socket socket, char *data, std::int64_t size, Result &result)
{
    ssize_t received = 0;
    do
        received = ::recv(int(socket), data, size_t(size), 0);
    while (received < 0 && errno == EINTR);
    if (received >= 0) {
        result = {};
        return received;
    }
    result = failure_of(errno);
    return -1;
}

std::int64_t unacknowledged_bytes(Socket socket)
{
#if defined(__linux__)
    int pending = 0;
    if (::ioctl(int(socket), SIOCOUTQ, &pending) == 0)
        return pending;
#elif defined(SO_NWRITE)
    int pending = 0;
    socklen_t length = sizeof pending;
    if (::getsockopt(int(socket), SOL_SOCKET, SO_NWRITE, &pending, &length) == 0)
        return pending;
#else
    (void)socket;
#endif
    return -1;
}

void close_socket(Socket socket, bool reset)
{
    if (socket == NO_SOCKET)
        return;
    if (reset) {
        const linger no_linger{1, 0};
        ::setsockopt(int(socket), SOL_SOCKET, SO_LINGER, &no_linger, sizeof no_linger);
    }
    ::close(int(socket));
}

std::string error_text(int code)
{
    switch (code) {
    case ECONNREFUSED:
        return "Connection refused";
    case ETIMEDOUT:
        return "Connection timed out";
    case EHOSTUNREACH:
        return "Host unreachable";
    case ENETUNREACH:
        return "Network unreachable";
    case EACCES:
    case EPERM:
        return "Permission denied";
    case EADDRINUSE:
        return "The bound address is already in use";
    case EADDRNOTAVAIL:
        return "The address is not available";
    case EPIPE:
    case ECONNRESET:
        return "The remote host closed the connection";
    default:
        return std::strerror(code);
    }
}

} // namespace tcp_native
