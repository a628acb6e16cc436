#pragma once

#include <thread>

namespace sumwick::platform {

// Connects to the desktop's session bus on a worker. Qt's accessibility asks for that bus
// when the window's first text control is made, and waits for it there. The connection is
// Qt's shared one, so the window later finds it made. Joined when the object goes, before
// the application.
class SessionBusEarly {
public:
    SessionBusEarly();
    ~SessionBusEarly();
    SessionBusEarly(const SessionBusEarly &) = delete;
    SessionBusEarly &operator=(const SessionBusEarly &) = delete;

private:
    std::thread worker_;
};

} // namespace sumwick::platform
