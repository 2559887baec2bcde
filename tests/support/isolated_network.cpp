#include "support/isolated_network.h"

#include <QHostAddress>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

QString &isolation_problem()
{
    static QString problem = QStringLiteral("isolate_network_for_tests() was not called");
    return problem;
}

} // namespace

QString isolate_network_for_tests()
{
#ifdef Q_OS_LINUX
    if (::unshare(CLONE_NEWNET) != 0) {
        isolation_problem() =
            QStringLiteral("no private network namespace (unshare: %1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return isolation_problem();
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0
                    && (request.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!up) {
        isolation_problem() = QStringLiteral("the loopback interface of the private network namespace did not come "
                                             "up (%1)")
                                  .arg(QString::fromLocal8Bit(std::strerror(error)));
        return isolation_problem();
    }
    isolation_problem().clear();
    return QString();
#else
    isolation_problem() = QStringLiteral("private network namespaces exist only on Linux");
    return isolation_problem();
#endif
}

QString network_isolation_problem() { return isolation_problem(); }

QString add_namespace_address(const QHostAddress &address)
{
    if (!network_isolation_problem().isEmpty())
        return network_isolation_problem();
#ifdef Q_OS_LINUX
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return QStringLiteral("only IPv4 addresses can be added");
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // An alias of the loopback interface ("lo:N"), host mask.
    ifreq request{};
    std::strncpy(request.ifr_name, "lo:9", IFNAMSIZ - 1);
    auto *in = reinterpret_cast<sockaddr_in *>(&request.ifr_addr);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(address.toIPv4Address());
    bool added = ::ioctl(fd, SIOCSIFADDR, &request) == 0;
    if (added) {
        in->sin_addr.s_addr = htonl(0xffffffffu);
        added = ::ioctl(fd, SIOCSIFNETMASK, &request) == 0;
    }
    const int error = errno;
    ::close(fd);
    if (!added)
        return QStringLiteral("the address %1 could not be added (%2)")
            .arg(address.toString(), QString::fromLocal8Bit(std::strerror(error)));
    return QString();
#else
    return QStringLiteral("private network namespaces exist only on Linux");
#endif
}
