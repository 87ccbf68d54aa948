#pragma once

// A connection of the test's own to an X server, and the replies it gets,
// each freed with the object that holds it.

#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace hosttest {
namespace xcb {

struct Disconnect
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> own(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// A connection to `display` (":N"); null when the server cannot be reached.
inline Connection connectTo(const std::string& display)
{
    Connection connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get())) {
        return nullptr;
    }
    return connection;
}

} // namespace xcb
} // namespace hosttest
