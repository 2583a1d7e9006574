#pragma once

#include <optional>
#include <set>

namespace ulvex::lien
{

// At most this many other instances hear a change: a folder crowded with port files cannot turn
// one change into thousands of datagrams.
constexpr int kPairsMax = 64;

// The UDP ports bound on 127.0.0.1 by sockets of this user, from the system's socket table; none
// when the table cannot be read. A port file can then only ever send to one of our own sockets,
// never to some other local service.
std::optional<std::set<int>> portsUdpDeLUtilisateur();

// Whether a process with this identifier is alive and runs as this user.
bool processusDeLUtilisateur(int pid);

} // namespace ulvex::lien
