// The socket calls of TcpClient on Windows: Winsock 2. No Qt here: this file
// is also compile-checked with mingw-w64 on Linux (scripts/check-windows).

// Winsock 2 comes before anything that may bring in <windows.h> (the C++
// library does with some thread models), or the old Winsock 1 is declared.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
// (after Winsock 2)
#include <windows.h>

#include "output/tcp_client_native.h"

namespace tcp_native {
namespace {

Result failure_of(int code)
{
    switch (code) {
    case WSAEWOULDBLOCK:
    case WSAEINPROGRESS:
        return {Outcome::WouldBlock, code};
    case WSAECONNREFUSED:
        return {Outcome::Refused, code};
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAESHUTDOWN:
    case WSAENETRESET:
        return {Outcome::PeerClosed, code};
    default:
        return {Outcome::Failed, code};
    }
}

SOCKET native(Socket socket) { return static_cast<SOCKET>(socket); }

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &text[0], length);
    return text;
}

} // namespace

bool start_up(std::string &problem)
{
    // Once per process (the first caller's thread does it, any others wait);
    // Winsock stays up until the process ends.
    static const int failure = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (failure != 0)
        problem = error_text(failure);
    return failure == 0;
}

bool resolve(const std::string &host, std::uint16_t port, bool numeric_only, std::vector<Endpoint> &endpoints)
{
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
    ADDRINFOW *found = nullptr;
    const std::wstring service = std::to_wstring(port);
    if (::GetAddrInfoW(wide(host).c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    for (const ADDRINFOW *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            continue;
        const auto *bytes = reinterpret_cast<const unsigned char *>(entry->ai_addr);
        endpoints.push_back({entry->ai_family, std::vector<unsigned char>(bytes, bytes + entry->ai_addrlen)});
    }
    ::FreeAddrInfoW(found);
    return !endpoints.empty();
}

Socket start_connect(const Endpoint &endpoint, Result &result)
{
    const SOCKET socket = ::WSASocketW(endpoint.family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        result = failure_of(::WSAGetLastError());
        return NO_SOCKET;
    }
    u_long non_blocking = 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
    const auto *address = reinterpret_cast<const sockaddr *>(endpoint.address.data());
    if (::connect(socket, address, int(endpoint.address.size())) != 0) {
        const int code = ::WSAGetLastError();
        if (code != WSAEWOULDBLOCK) {
            result = failure_of(code);
            ::closesocket(socket);
            return NO_SOCKET;
        }
    }
    result = {};
    return static_cast<Socket>(socket);
}

Result connect_result(Socket socket)
{
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) != 0)
        error = ::WSAGetLastError();
    if (error != 0)
        return failure_of(error);
    // Writable and no error: connected, unless the attempt is still going
    // on (a readiness report that came early).
    WSAPOLLFD entry{};
    entry.fd = native(socket);
    entry.events = POLLWRNORM;
    if (::WSAPoll(&entry, 1, 0) == 1 && (entry.revents & POLLWRNORM))
        return {};
    if (entry.revents & (POLLERR | POLLHUP))
        return failure_of(WSAECONNREFUSED);
    return {Outcome::WouldBlock, WSAEWOULDBLOCK};
}

std::int64_t send_some(Socket socket, const char *data, std::int64_t size, Result &result)
{
    const int chunk = int(size > (1 << 30) ? (1 << 30) : size);
    const int sent = ::send(native(socket), data, chunk, 0);
    if (sent != SOCKET_ERROR) {
        result = {};
        return sent;
    }
    result = failure_of(::WSAGetLastError());
    return result.outcome == Outcome::WouldBlock ? 0 : -1;
}

std::int64_t receive_some(Socket socket, char *data, std::int64_t size, Result &result)
{
    const int chunk = int(size > (1 << 30) ? (1 << 30) : size);
    const int received = ::recv(native(socket), data, chunk, 0);
    if (received != SOCKET_ERROR) {
        result = {};
        return received;
    }
    result = failure_of(::WSAGetLastError());
    return -1;
}

// Winsock does not say what the other end has acknowledged.
std::int64_t unacknowledged_bytes(Socket) { return -1; }

void close_socket(Socket socket, bool reset)
{
    if (socket == NO_SOCKET)
        return;
    if (reset) {
        linger no_linger{};
        no_linger.l_onoff = 1;
        no_linger.l_linger = 0;
        ::setsockopt(native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&no_linger), sizeof no_linger);
    }
    ::closesocket(native(socket));
}

std::string error_text(int code)
{
    switch (code) {
    case WSAECONNREFUSED:
        return "Connection refused";
    case WSAETIMEDOUT:
        return "Connection timed out";
    case WSAEHOSTUNREACH:
        return "Host unreachable";
    case WSAENETUNREACH:
        return "Network unreachable";
    case WSAEACCES:
        return "Permission denied";
    case WSAEADDRINUSE:
        return "The bound address is already in use";
    case WSAEADDRNOTAVAIL:
        return "The address is not available";
    case WSAECONNRESET:
    case WSAECONNABORTED:
        return "The remote host closed the connection";
    default:
        break;
    }
    wchar_t *buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), nullptr, 0, nullptr, nullptr);
        text.resize(std::size_t(size));
        ::WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), &text[0], size, nullptr, nullptr);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
            text.pop_back();
    }
    if (buffer)
        ::LocalFree(buffer);
    return text.empty() ? "Unknown error " + std::to_string(code) : text;
}

} // namespace tcp_native
