#include "sumwick/form/sessionbus.h"

#include "sumwick/form/startuptrace.h"

#include <QDBusConnection>

namespace sumwick::form {

SessionBusEarly::SessionBusEarly()
    : worker_([] {
          const std::int64_t begin = trace::on() ? trace::now() : 0;
          QDBusConnection::sessionBus();
          trace::span("worker: session bus", begin);
      })
{
}

SessionBusEarly::~SessionBusEarly()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace sumwick::form
