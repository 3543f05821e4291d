// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/plain_conversation.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "services/tag_services.h"
#include "tests/support/loopback_server.h"
#include "tests/support/per_service.h"

// Runs one probe's client side as bare blocking socket calls, and supplies the server scripts that
// let such a conversation complete. The service lookup is made only for its cost: its result goes
// unused and the caller's port is the one connected to. A failed step clears ok, which skips the
// steps after it, but the descriptor is still closed.
bool PlainConversation(const Conversation& conversation, std::uint16_t port) {
    servent entry{};
    char lookupBuffer[1024];
    servent* found = nullptr;
    ::getservbyname_r(kTagServices[conversation.service].portLookupName, "tcp", &entry,
                      lookupBuffer, sizeof lookupBuffer, &found);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    server.sin_port = htons(port);

    const int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Leaves the choice of local port to connect; otherwise bind to port 0 would already reserve
    // one.
    const int noPort = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &noPort, sizeof noPort);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
              ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0 &&
              ::sendto(fd, kProbePayload.data(), kProbePayload.size(), MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr*>(&server), sizeof server) >= 0;
    if (ok && conversation.readAtMost != 0) {
        char buffer[1024];
        // Whatever the table gives must fit the 1024 bytes of buffer.
        std::size_t outstanding = conversation.readAtMost == kPayloadLength
                                      ? kProbePayload.size()
                                      : static_cast<std::size_t>(conversation.readAtMost);
        char* position = buffer;
        ssize_t got;
        // TCP may deliver a reply in pieces, so reading goes on until the limit is reached or the
        // peer ends its stream. With a limit of 64, a 26-byte reply leaves 38 outstanding; the
        // next call returns 0 and ends the loop with ok still true.
        do {
            got = ::recvfrom(fd, position, outstanding, 0, nullptr, nullptr);
            if (got < 0) {
                ok = false;
                break;
            }
            position += got;
            outstanding -= static_cast<std::size_t>(got);
        } while (outstanding > 0 && got > 0);
    }
    ok = ok && ::shutdown(fd, SHUT_RDWR) == 0;
    // close stands first so that it runs even when ok is already false.
    return ::close(fd) == 0 && ok;
}

LoopbackServer::Script WellPlayedServer(TagService service) {
    const auto greeting = [](ServerSide& side) { side.Send("220 ready\r\n"); };
    // Entries follow the order of TagService, whose value is the index below.
    const auto played = PerService<LoopbackServer::Script>({
        EchoPayload,
        [](ServerSide&) {},
        greeting,
        [](ServerSide& side) { side.Send("\xff\xfd\x18\xff\xfd\x20"); },
        greeting,
        [](ServerSide& side) {
            side.Send("Mon Jan  1 00:00:00 2024\r\n");
            // Ends the stream, so a client with room for more reads 0 instead of waiting.
            side.CloseSending();
        },
    });
    return played[static_cast<std::size_t>(service)];
}
