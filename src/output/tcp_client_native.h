#pragma once

// The few socket calls TcpClient needs, one source per system:
// tcp_client_posix.cpp (BSD sockets) and tcp_client_win32.cpp (Winsock 2).
// No Qt here: the Windows source is also compile-checked with mingw-w64 on
// Linux (scripts/check-windows). Every socket is non-blocking; readiness is
// watched by the caller.

#include <cstdint>
#include <string>
#include <vector>

namespace tcp_native {

// A socket descriptor (Unix) or SOCKET (Windows); NO_SOCKET for none.
using Socket = std::intptr_t;
constexpr Socket NO_SOCKET = -1;

// One address to connect to, in the system's own form (a sockaddr).
struct Endpoint {
    int family = 0;
    std::vector<unsigned char> address;
};

// What a call came to.
enum class Outcome {
    Done,       // it did what was asked
    WouldBlock, // nothing can be done now: wait for readiness
    Refused,    // nothing listens at the address
    PeerClosed, // the other end closed or reset the connection
    Failed,     // anything else; `code` says what
};

struct Result {
    Outcome outcome = Outcome::Done;
    int code = 0; // errno, or the WSA error on Windows
};

// Readies the socket library once per process (WSAStartup on Windows).
// False, with the reason in `problem`, when sockets cannot be used.
bool start_up(std::string &problem);

// Resolves `host` for TCP on `port`, in the order the system prefers. With
// `numeric_only` a name is not looked up (and nothing waits on the
// network). False when nothing was found.
bool resolve(const std::string &host, std::uint16_t port, bool numeric_only, std::vector<Endpoint> &endpoints);

// Opens a non-blocking stream socket and starts connecting it. On Done the
// connection completes (or fails) later: the socket turns writable, and
// connect_result() tells which. NO_SOCKET when the attempt failed at once.
Socket start_connect(const Endpoint &endpoint, Result &result);
// Whether the connection that start_connect() began succeeded.
Result connect_result(Socket socket);

// Hands the system what it takes now: the bytes taken, 0 on WouldBlock,
// -1 on an error.
std::int64_t send_some(Socket socket, const char *data, std::int64_t size, Result &result);
// Reads what has arrived: the bytes read, 0 when the other end closed its
// side, -1 on WouldBlock or an error.
std::int64_t receive_some(Socket socket, char *data, std::int64_t size, Result &result);

// Bytes the system still holds for the connection: not yet sent, or sent
// but not acknowledged by the other end. -1 where the system cannot tell.
std::int64_t unacknowledged_bytes(Socket socket);

// Closes the socket. With `reset` the close is a reset: the system throws
// away what it still holds instead of sending it on.
void close_socket(Socket socket, bool reset);

// The system's reason for `code`, in the words Qt's sockets use for the
// common ones ("Connection refused", "Network unreachable", …).
std::string error_text(int code);

} // namespace tcp_native
