#include "sumwick/platform/sessionbus.h"

#include "sumwick/platform/startuptrace.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QGuiApplication>

namespace sumwick::platform {

SessionBusEarly::SessionBusEarly()
{
    // Only where Qt's accessibility bridge speaks over D-Bus: elsewhere it is never asked.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland"))
        return;
    // Only where there is a bus to connect to. Without one, libdbus forks dbus-launch, and a
    // fork beside the window's thread stalls that thread for longer than waiting would.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo(QString::fromLocal8Bit(runtime + "/bus")).exists()))
        return;
    worker_ = std::thread([] {
        const std::int64_t begin = trace::on() ? trace::now() : 0;
        QDBusConnection::sessionBus();
        trace::span("worker: session bus", begin);
    });
}

SessionBusEarly::~SessionBusEarly()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace sumwick::platform
